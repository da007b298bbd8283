// The updater program: its one argument is the instruction file.
#include <string>
#include <vector>

#include "src/shell/updater/Updater.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return static_cast<int>(JUX::update::RunUpdater(arguments));
}
