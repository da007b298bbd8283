#pragma once
// The imaging benchmarks' pictures (JPEG photos 1600 x 1200 and PNG logos
// 400 x 300 of a smooth pattern) and the peer loop: the picture decoded
// fully with libjpeg or libpng and scaled with Cairo's bilinear filter into
// a 96 x 96 box, keeping its ratio.
#include <filesystem>

namespace benchpictures {

namespace fs = std::filesystem;

constexpr int kPhotoW = 1600, kPhotoH = 1200, kLogoW = 400, kLogoH = 300, kBox = 96;

void writeJpeg(const fs::path& path);
void writePng(const fs::path& path);

// One photo and one logo in a folder of the temporary folder, removed with it.
struct PictureFiles {
    explicit PictureFiles(const char* name);
    ~PictureFiles();
    PictureFiles(const PictureFiles&) = delete;
    PictureFiles& operator=(const PictureFiles&) = delete;
    fs::path folder, jpeg, png;
};

void decodeJpegIntoBox(const fs::path& path);
void decodePngIntoBox(const fs::path& path);

}  // namespace benchpictures
