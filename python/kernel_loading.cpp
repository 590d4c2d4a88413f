#include "kernel_loading.hpp"

#include "engine/base/text.hpp"

namespace pvpy {

std::string kernel_name(const std::string& path) {
  std::string_view p = path;
  // Trailing separators and "." components name no file of their own.
  for (;;) {
    if (p.size() > 1 && p.ends_with('/')) {
      p.remove_suffix(1);
    } else if (p.ends_with("/.")) {
      p.remove_suffix(2);
    } else {
      break;
    }
  }
  const auto cut = p.rfind('/');
  const std::string_view last = cut == std::string_view::npos ? p : p.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return pv::utf8_lossy(path);
  return pv::utf8_lossy(last);
}

namespace {

std::string load_failure(const std::string& path, const pv::SpkError& error) {
  return pv::utf8_lossy(path) + ": " + pv::spk_error_message(error);
}

}  // namespace

std::expected<pv::KernelSet, std::string> load_kernels(const std::vector<std::string>& paths) {
  pv::KernelSet set;
  for (const std::string& path : paths) {
    auto spk = pv::open_spk_path(path);
    if (!spk) return std::unexpected(load_failure(path, spk.error()));
    auto kernel = pv::kernel_from_spk(kernel_name(path), std::move(*spk));
    if (!kernel) return std::unexpected(load_failure(path, kernel.error()));
    pv::push_kernel(set, std::move(*kernel));
  }
  return set;
}

}  // namespace pvpy
