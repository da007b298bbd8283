// Decoding a 4000 x 3000 JPEG through the picture layer beside libjpeg-turbo
// on its own, decoding into memory in the same pixel format: the layer's
// overhead (its checks, the bitmap it fills, the handle) is the difference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/imaging/Imaging.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A photo-like test picture: smooth gradients with some texture, so the
// coder has real work; encoded once per run.
const std::vector<uint8_t>& jpegFile() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
                p[0] = uint8_t(x * 255 / kWidth);
                p[1] = uint8_t(y * 255 / kHeight);
                p[2] = uint8_t(((x / 7) ^ (y / 5)) & 0xFF);
            }
        jpeg_compress_struct info;
        jpeg_error_mgr err;
        info.err = jpeg_std_error(&err);
        jpeg_create_compress(&info);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = kWidth;
        info.image_height = kHeight;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 85, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = &rgb[size_t(info.next_scanline) * kWidth * 3];
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::vector<uint8_t> bytes(out, out + size);
        std::free(out);
        return bytes;
    }();
    return file;
}

void BM_DecodeJpegThroughLayer(benchmark::State& state) {
    const auto& file = jpegFile();
    for (auto _ : state) {
        platform::gdi::Picture p = platform::imaging::LoadPictureFromMemory(file);
        benchmark::DoNotOptimize(p.handle);
        platform::imaging::DeletePicture(p);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DecodeJpegThroughLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeJpegLibjpegTurbo(benchmark::State& state) {
    const auto& file = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr err;
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        std::vector<uint8_t> pixels(size_t(info.output_width) * info.output_height * 4);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = &pixels[size_t(info.output_scanline) * info.output_width * 4];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DecodeJpegLibjpegTurbo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
