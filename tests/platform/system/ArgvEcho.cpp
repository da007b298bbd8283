// Writes its arguments, each followed by a NUL byte, to the file named by
// VLK_ARGV_OUT; with the single argument --block it waits until killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--block") == 0) {
        for (;;) pause();
    }
    const char* out = std::getenv("VLK_ARGV_OUT");
    if (!out) return 2;
    FILE* f = std::fopen(out, "wb");
    if (!f) return 3;
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) std::fprintf(f, "cwd=%s", cwd);
    std::fclose(f);
    return 7;
}
