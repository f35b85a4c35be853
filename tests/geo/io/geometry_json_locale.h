// A process locale with decimal commas for the tests of document texts: a
// German locale compiled with localedef into a temporary directory and
// selected through LOCPATH, so that it exists even where none is installed.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>
#include <system_error>

namespace zv::locale_test {

// The directory holding the compiled locale, made once per test program and
// removed at exit; empty when localedef is missing or fails.
inline const std::string& commaLocaleDir() {
    struct Dir {
        std::string path;
        bool ready = false;
        Dir() : path((std::filesystem::temp_directory_path() / "zv_locale_XXXXXX").string()) {
            if (!mkdtemp(path.data())) {
                path.clear();
                return;
            }
            const std::string command =
                "localedef -i de_DE -f UTF-8 " + path + "/de_DE.UTF-8 >/dev/null 2>&1";
            ready = std::system(command.c_str()) == 0;
        }
        ~Dir() {
            std::error_code ignored;
            if (!path.empty()) {
                std::filesystem::remove_all(path, ignored);
            }
        }
    };
    static const Dir dir;
    static const std::string none;
    return dir.ready ? dir.path : none;
}

// Switches the C locale of the process to the compiled German locale and the
// C++ global locale to decimal commas for its lifetime.
class ScopedCommaLocale {
public:
    ScopedCommaLocale() : savedC_(std::setlocale(LC_ALL, nullptr)), savedCpp_(std::locale()) {}
    ~ScopedCommaLocale() {
        std::setlocale(LC_ALL, savedC_.c_str());
        std::locale::global(savedCpp_);
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // True when the comma locale is now in force.
    bool enable() {
        const std::string& dir = commaLocaleDir();
        if (dir.empty()) {
            return false;
        }
        setenv("LOCPATH", dir.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            return false;
        }
        std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
        return std::string(buffer) == "0,5";
    }

private:
    class CommaPunct : public std::numpunct<char> {
    protected:
        char do_decimal_point() const override { return ','; }
    };

    std::string savedC_;
    std::locale savedCpp_;
};

}  // namespace zv::locale_test
