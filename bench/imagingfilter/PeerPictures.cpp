#include "bench/imagingfilter/PeerPictures.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchpictures {

namespace {

std::vector<uint8_t> pattern(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t(((x / 7) ^ (y / 5)) & 0xFF);
        }
    return rgb;
}

}  // namespace

void writeJpeg(const fs::path& path) {
    std::vector<uint8_t> photo = pattern(kPhotoW, kPhotoH);
    FILE* out = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = kPhotoW;
    info.image_height = kPhotoH;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &photo[size_t(info.next_scanline) * kPhotoW * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

void writePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kLogoW;
    image.height = kLogoH;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> logo = pattern(kLogoW, kLogoH);
    png_image_write_to_file(&image, path.c_str(), 0, logo.data(), 0, nullptr);
}

PictureFiles::PictureFiles(const char* name) {
    folder = fs::temp_directory_path() / name;
    fs::create_directories(folder);
    jpeg = folder / "photo.jpg";
    png = folder / "logo.png";
    writeJpeg(jpeg);
    writePng(png);
}

PictureFiles::~PictureFiles() {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

namespace {

// The decoded picture as a Cairo surface, scaled bilinearly into the box
// keeping its ratio.
void scaleIntoBox(cairo_surface_t* source, int w, int h) {
    const double r = std::min(double(kBox) / w, double(kBox) / h);
    cairo_surface_t* box = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kBox, kBox);
    cairo_t* cr = cairo_create(box);
    cairo_scale(cr, r, r);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(box));
    cairo_surface_destroy(box);
}

}  // namespace

void decodeJpegIntoBox(const fs::path& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = data + size_t(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    cairo_surface_mark_dirty(s);
    scaleIntoBox(s, w, h);
    cairo_surface_destroy(s);
}

void decodePngIntoBox(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, path.c_str());
    image.format = PNG_FORMAT_BGRA;
    const int w = int(image.width), h = int(image.height);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    png_image_finish_read(&image, nullptr, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s),
                          nullptr);
    cairo_surface_mark_dirty(s);
    scaleIntoBox(s, w, h);
    cairo_surface_destroy(s);
}

}  // namespace benchpictures
