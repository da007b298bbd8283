#pragma once
// The process's C locale switched to German, as a display toolkit switches
// it at start-up, for tests that show a conversion does not listen to it.
// The locale is compiled with localedef (package "locales") into a
// temporary folder named by LOCPATH, so the machine's own locales stay as
// they are.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

class GermanCLocale {
public:
    GermanCLocale() {
        folder_ = makeTempFolder("vlk-locale");
        if (folder_.empty()) {
            problem_ = "no temporary folder";
            return;
        }
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            problem_ = "localedef could not build de_DE.UTF-8 (is the package \"locales\" installed?)";
            return;
        }
        const char* saved = std::getenv("LOCPATH");
        if (saved) savedLocPath_ = saved;
        hadLocPath_ = saved != nullptr;
        setenv("LOCPATH", folder_.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            problem_ = "setlocale refused de_DE.UTF-8";
            return;
        }
        active_ = std::localeconv()->decimal_point == std::string(",");
        if (!active_) problem_ = "the German locale has no decimal comma";
    }
    ~GermanCLocale() {
        std::setlocale(LC_ALL, "C");
        if (hadLocPath_) setenv("LOCPATH", savedLocPath_.c_str(), 1);
        else unsetenv("LOCPATH");
        if (!folder_.empty()) removeTempFolder(folder_);
    }
    GermanCLocale(const GermanCLocale&) = delete;
    GermanCLocale& operator=(const GermanCLocale&) = delete;

    bool active() const { return active_; }
    const std::string& problem() const { return problem_; }

private:
    std::filesystem::path folder_;
    std::string savedLocPath_;
    bool hadLocPath_ = false;
    bool active_ = false;
    std::string problem_;
};
