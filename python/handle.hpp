// Owned Python references and the scope that releases the interpreter lock.
#pragma once

#include <Python.h>

#include <utility>

namespace pvpy {

// Drops one strong reference, unless no thread state is attached. At
// interpreter shutdown a daemon thread whose Python call (json.loads, say)
// tries to retake the interpreter lock is ended by pthread_exit, and its
// forced unwind runs the destructors of every frame in its way with no
// thread state (so no thread-state dict); the reference is then left to the
// exiting process instead of being released without the lock.
inline void drop_reference(PyObject* p) {
  if (p != nullptr && PyThreadState_GetDict() != nullptr) Py_DECREF(p);
}

// Owns one strong reference; releases it when it goes out of scope.
class Ref {
 public:
  Ref() = default;
  explicit Ref(PyObject* owned) : p_(owned) {}
  static Ref borrow(PyObject* borrowed) {
    Py_XINCREF(borrowed);
    return Ref(borrowed);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      drop_reference(p_);
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ~Ref() { drop_reference(p_); }

  PyObject* get() const { return p_; }
  PyObject* release() { return std::exchange(p_, nullptr); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  PyObject* p_ = nullptr;
};

// Releases the interpreter lock for its lifetime and always retakes it.
// Nothing inside the scope may touch a Python object. Retaking the lock
// after the interpreter has begun to shut down ends a daemon thread there
// with pthread_exit; the destructor is not noexcept so that the thread's
// forced unwind passes through it. Frames between here and the C entry
// hold only Refs, which that unwind leaves alone (see drop_reference).
class GilRelease {
 public:
  GilRelease() : state_(PyEval_SaveThread()) {}
  GilRelease(const GilRelease&) = delete;
  GilRelease& operator=(const GilRelease&) = delete;
  ~GilRelease() noexcept(false) { PyEval_RestoreThread(state_); }

 private:
  PyThreadState* state_;
};

}  // namespace pvpy
