// Decoding a 1024 x 1024 PNG and JPEG through C3DTextureRaw beside a plain libpng / libjpeg
// decode of the same bytes. The Ratio benchmarks time both in turn and report ours / plain.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "ImageFiles.h"
#include "C3DTextureRaw.h"
#include "WorldData.h"

namespace {

constexpr int kSide = 1024;

// Smooth shading with a little grain, as photos and painted textures have.
Bytes PictureRgb() {
  Bytes pixels(size_t(kSide) * kSide * 3);
  unsigned state = 1;
  size_t i = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // The fixed seed gives the same picture on every run, and unsigned overflow wraps by
      // definition. The top three bits become a grain of 0 to 7.
      state = state * 1103515245u + 12345u;
      int grain = int(state >> 29);
      // At x 400, y 100 and grain 5 the pixel is 105, 30, 67. Near the far edge the sum can pass
      // 255 and wraps: x 1020 with grain 3 gives 2.
      pixels[i++] = BYTE((x / 4 + grain) & 0xFF);
      pixels[i++] = BYTE((y / 4 + grain) & 0xFF);
      pixels[i++] = BYTE(((x + y) / 8 + grain) & 0xFF);
    }
  }
  return pixels;
}

const Bytes& PngFile() {
  // Encoded once, on the first call, which is why the runners decode once before they start
  // timing.
  static const Bytes file = MakePng8(kSide, kSide, 3, PictureRgb());
  return file;
}

const Bytes& JpegFile() {
  static const Bytes file = MakeJpeg(kSide, kSide, 3, PictureRgb(), 90);
  return file;
}

WorldData* World() {
  static std::unique_ptr<WorldData> world(new WorldData());
  return world.get();
}

bool DecodeOurs(const Bytes& file, const char16_t* name) {
  // A new image object for each decode, so allocation and the Free below count as part of our
  // time.
  C3DTextureRaw image(World());
  bool ok = image.LoadFromMemory(file.data(), DWORD(file.size()), name) == 0;
  benchmark::DoNotOptimize(image.GetPixels());
  image.Free();
  return ok;
}

bool DecodePlainPng(const Bytes& file) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  // Reading the header fills in the file's own format, so the wanted one is set after it and
  // before PNG_IMAGE_SIZE, which depends on it: 1024 x 1024 x 3 bytes here.
  image.format = PNG_FORMAT_RGB;
  std::unique_ptr<BYTE[]> pixels(new BYTE[PNG_IMAGE_SIZE(image)]);
  bool ok = png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr) != 0;
  benchmark::DoNotOptimize(pixels.get());
  png_image_free(&image);
  return ok;
}

bool DecodePlainJpeg(const Bytes& file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  // The error manager must be in place before the decompressor is created, since creation can
  // already report errors. Its default handler exits the process on a fatal error, so reaching the
  // return means the decode went through.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output size and component count are valid only once decompression has started; three
  // components give rows of 3072 bytes.
  size_t rowBytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
  std::unique_ptr<BYTE[]> pixels(new BYTE[rowBytes * cinfo.output_height]);
  while (cinfo.output_scanline < cinfo.output_height) {
    // jpeg_read_scanlines advances output_scanline, so the row pointer is worked out anew each
    // time round.
    JSAMPROW row = pixels.get() + rowBytes * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  benchmark::DoNotOptimize(pixels.get());
  return true;
}

// One untimed run first builds the file and warms the caches.
void Run(benchmark::State& state, bool (*decode)()) {
  decode();
  for (auto _ : state) {
    if (!decode()) state.SkipWithError("decode failed");
  }
  // Items are pixels, so the report's rate reads as pixels per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

// Times both decoders on every iteration and reports the mean of ours / plain.
void RunRatio(benchmark::State& state, bool (*ours)(), bool (*plain)()) {
  ours();
  plain();
  double oursSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bool ok = ours();
    auto t1 = std::chrono::steady_clock::now();
    // plain() stands first so that it runs, and is timed, even when our decode failed.
    ok = plain() && ok;
    auto t2 = std::chrono::steady_clock::now();
    if (!ok) state.SkipWithError("decode failed");
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    plainSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  // This divides the summed times, so slow rounds weigh more: 10 and 30 ms against 5 and 10 ms
  // give 40 / 15, about 2.67. With no plain time the counter is left out.
  if (plainSeconds > 0) state.counters["ours_over_plain"] = oursSeconds / plainSeconds;
}

// These wrappers bind a file to a decoder, giving Run and RunRatio the argument-free functions
// they take.
bool OursPng() { return DecodeOurs(PngFile(), u"bench.png"); }
bool PlainPng() { return DecodePlainPng(PngFile()); }
bool OursJpeg() { return DecodeOurs(JpegFile(), u"bench.jpg"); }
bool PlainJpeg() { return DecodePlainJpeg(JpegFile()); }

void BM_Png_TextureRaw(benchmark::State& state) { Run(state, OursPng); }
void BM_Png_PlainLibpng(benchmark::State& state) { Run(state, PlainPng); }
void BM_Png_Ratio(benchmark::State& state) { RunRatio(state, OursPng, PlainPng); }
void BM_Jpeg_TextureRaw(benchmark::State& state) { Run(state, OursJpeg); }
void BM_Jpeg_PlainLibjpeg(benchmark::State& state) { Run(state, PlainJpeg); }
void BM_Jpeg_Ratio(benchmark::State& state) { RunRatio(state, OursJpeg, PlainJpeg); }

}  // namespace

BENCHMARK(BM_Png_TextureRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_PlainLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Ratio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_TextureRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_PlainLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Ratio)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
