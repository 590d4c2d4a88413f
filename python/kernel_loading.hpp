// Loading the kernel files of an Engine, with the interpreter lock released.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "engine/astronomy/ephemeris/kernels.hpp"

namespace pvpy {

// The kernel's name: the final component of the path, or the whole path
// when it has none (it ends in "..", or is a bare root).
std::string kernel_name(const std::string& path);

// Opens and reads every path in order. The first failure drops what was
// loaded and reads "{path}: {reader's message}".
std::expected<pv::KernelSet, std::string> load_kernels(const std::vector<std::string>& paths);

}  // namespace pvpy
