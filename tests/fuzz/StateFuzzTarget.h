#pragma once

#include <cstddef>
#include <cstdint>

// The libFuzzer entry points of the state fuzzer; the corpus replay calls them too.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
