#pragma once
// Another X client for the clipboard tests: xclip reading the CLIPBOARD
// selection while the program's loop serves it, and xclip owning it with
// given bytes until the test ends it (by its process id). Include after
// ScreenFixture.h.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace screentest {

class Xclip {
public:
    explicit Xclip(std::filesystem::path folder) : folder_(std::move(folder)) {}

    static bool installed() { return std::filesystem::exists("/usr/bin/xclip"); }

    // "xclip -o -t <target>": what it wrote, nothing when it failed.
    std::optional<std::string> out(const std::string& target) {
        const auto file = folder_ / "xclip-out";
        std::filesystem::remove(file);
        vlk::testsupport::Child child(
            {"/bin/sh", "-c", "exec xclip -selection clipboard -o -t '" + target + "' > '" + file.string() + "'"},
            vlk::testsupport::environmentWith({}));
        const bool ended = spinUntil([&] { return child.endsWithin(0); }, 10000);
        EXPECT_TRUE(ended) << "xclip -o -t " << target << " did not end";
        if (!ended || !WIFEXITED(child.status()) || WEXITSTATUS(child.status()) != 0) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // xclip owning the clipboard with the bytes under the target, once the
    // server has its claim; it stays until the next call or stop().
    bool in(const std::string& target, const std::string& bytes) {
        stop();
        Display* d = xdisplay();
        const Atom clipboardAtom = XInternAtom(d, "CLIPBOARD", False);
        const Window before = XGetSelectionOwner(d, clipboardAtom);
        const auto file = folder_ / "xclip-in";
        std::ofstream(file, std::ios::binary) << bytes;
        owner_ = std::make_unique<vlk::testsupport::Child>(
            std::vector<std::string>{"/usr/bin/xclip", "-selection", "clipboard", "-quiet", "-t", target, "-i", file.string()},
            vlk::testsupport::environmentWith({}));
        if (!owner_->waitForOutput(std::regex("Waiting for"), 10000)) return false;
        // It says so before its claim reached the server.
        return spinUntil([&] {
            const Window now = XGetSelectionOwner(d, clipboardAtom);
            return now != 0 && now != before;
        });
    }

    // Whether the owning xclip ends within the time (it ends once another
    // client takes the clipboard).
    bool ownerEndsWithin(int ms) { return !owner_ || owner_->endsWithin(ms); }
    void stop() { owner_.reset(); }

private:
    std::filesystem::path folder_;
    std::unique_ptr<vlk::testsupport::Child> owner_;
};

}  // namespace screentest
