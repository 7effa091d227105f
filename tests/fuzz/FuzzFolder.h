#pragma once
// A folder of the fuzzing process for targets that read their input from
// files, removed when the process ends, and the write of an input into it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace orvel::fuzz {

// Made at the first call and kept to the end, when the exit handler removes it
// (a static string would be gone by then).
inline const std::string& ProcessFolder(const char* prefix)
{
    static std::string* folder = nullptr;
    if (folder == nullptr) {
        folder = new std::string(std::filesystem::temp_directory_path().string() + "/" + prefix +
                                 std::to_string(::getpid()));
        std::filesystem::create_directories(*folder);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
    }
    return *folder;
}

inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace orvel::fuzz
