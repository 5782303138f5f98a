/*
 * Encodes synthetic Ogg videos in memory and edits single pages of finished ones. MakeOggVideo
 * drives a Theora encoder for pictures and a Vorbis encoder for a tone; each writes its own
 * logical stream and must hand out its headers before its data. Data pages of both streams collect
 * in one Muxer, which puts them in time order. PageOffsets and RewritePage need no encoder: they
 * read the page headers in the bytes, so that a test can find a page and change its body.
 */
#include "OggVideoWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Noise is written over the markers where the two meet, so a picture with noise needs at least 32
// rows to keep its 16 marker rows readable.
constexpr int kNoiseRows = 16;
constexpr double kPi = 3.14159265358979323846;

struct Page {
  double time;
  int order;  // keeps pages of equal time in the order they were made
  OggBytes bytes;
};

// A coded frame side: whole 16-sample blocks.
int FrameSide(int pictureEnd) { return (pictureEnd + 15) / 16 * 16; }

// An ogg_page only points into memory of its stream, which later calls on that stream may
// overwrite, so the bytes are copied at once.
OggBytes BytesOfPage(const ogg_page& page) {
  OggBytes out(page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
  return out;
}

// Studio-range Y'CbCr of an RGB colour, the inverse of the decoder's conversion.
void ToYuv(Rgb c, int* y, int* u, int* v) {
  *y = int(std::lround(16.0 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255.0));
  *u = int(std::lround(128.0 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255.0));
  *v = int(std::lround(128.0 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255.0));
}

// Collects copies of pages and joins them: header pages first in the order added, then the timed
// pages. Both encoders derive the times, in seconds, from the pages' granule positions.
class Muxer {
 public:
  void Add(const ogg_page& page, double time) {
    pages_.push_back({time, int(pages_.size()), BytesOfPage(page)});
  }
  void AddHeader(const ogg_page& page) { headers_.push_back(BytesOfPage(page)); }
  OggBytes Finish() {
    // The sort is stable because pages of one stream must keep their order even at equal times;
    // between streams a tie goes to the picture, whose pages are added first.
    std::stable_sort(pages_.begin(), pages_.end(),
                     [](const Page& a, const Page& b) { return a.time < b.time; });
    OggBytes out;
    for (const OggBytes& h : headers_) out.insert(out.end(), h.begin(), h.end());
    for (const Page& p : pages_) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
  }

 private:
  std::vector<OggBytes> headers_;
  std::vector<Page> pages_;
};

class PictureEncoder {
 public:
  explicit PictureEncoder(const VideoRecipe& recipe) : recipe_(recipe) {
    th_info_init(&info_);
    // The offset counts towards the frame because the picture must lie inside it: a width of 99 at
    // x = 3 ends at 102 and gets a frame of 112.
    info_.frame_width = ogg_uint32_t(FrameSide(recipe.pictureX + recipe.width));
    info_.frame_height = ogg_uint32_t(FrameSide(recipe.pictureY + recipe.height));
    info_.pic_width = ogg_uint32_t(recipe.width);
    info_.pic_height = ogg_uint32_t(recipe.height);
    info_.pic_x = ogg_uint32_t(recipe.pictureX);
    info_.pic_y = ogg_uint32_t(recipe.pictureY);
    info_.fps_numerator = ogg_uint32_t(recipe.fpsNumerator);
    info_.fps_denominator = ogg_uint32_t(recipe.fpsDenominator);
    info_.aspect_numerator = info_.aspect_denominator = 1;
    info_.colorspace = TH_CS_UNSPECIFIED;
    info_.pixel_fmt = TH_PF_420;
    // 63 is the top of Theora's quality range, which keeps the decoded colours close to the ones
    // drawn.
    info_.quality = 63;
    info_.keyframe_granule_shift = 6;
    encoder_ = th_encode_alloc(&info_);
    th_comment_init(&comment_);
    ogg_stream_init(&stream_, 0x7001);
  }
  ~PictureEncoder() {
    if (encoder_) th_encode_free(encoder_);
    th_comment_clear(&comment_);
    th_info_clear(&info_);
    ogg_stream_clear(&stream_);
  }
  bool ok() const { return encoder_ != nullptr; }

  // The first header on its own page, then the rest on the following ones.
  void Headers(ogg_page* first, Muxer* rest) {
    ogg_packet packet;
    bool firstDone = false;
    while (th_encode_flushheader(encoder_, &comment_, &packet) > 0) {
      ogg_stream_packetin(&stream_, &packet);
      if (!firstDone) {
        // Ogg wants a stream's first packet alone on its page, so the page is forced out before
        // the next header goes in.
        ogg_stream_flush(&stream_, first);
        first_ = BytesOfPage(*first);
        firstDone = true;
      }
    }
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) > 0) rest->AddHeader(page);
  }
  const OggBytes& FirstPage() const { return first_; }

  void Frames(Muxer* mux) {
    const int w = int(info_.frame_width), h = int(info_.frame_height);
    const int px = recipe_.pictureX, py = recipe_.pictureY, pw = recipe_.width, ph = recipe_.height;
    std::vector<unsigned char> y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size());
    // The fixed seed repeats the same noise on each run, while carrying it on from frame to frame
    // gives the encoder new noise that it cannot predict from the last picture.
    uint32_t seed = 12345;
    int outY, outU, outV;
    ToYuv(kOutsidePicture, &outY, &outU, &outV);
    for (int i = 0; i < recipe_.frames; ++i) {
      int fy, fu, fv, highY, lowY, greyU, greyV;
      ToYuv(FrameColour(i, recipe_.frames), &fy, &fu, &fv);
      // Frame 37 is 2 x 16 + 5, so the blocks get levels 44 and 86. The number wraps after frame
      // 255.
      const int high = MarkerLevel(i / 16 % 16), low = MarkerLevel(i % 16);
      ToYuv(Rgb{high, high, high}, &highY, &greyU, &greyV);
      // Any grey has U and V of 128, so it does no harm that this call overwrites the chroma of
      // the one before.
      ToYuv(Rgb{low, low, low}, &lowY, &greyU, &greyV);
      for (int fr = 0; fr < h; ++fr) {
        for (int fc = 0; fc < w; ++fc) {
          // Picture coordinates of the frame sample.
          const int r = fr - py, c = fc - px;
          int value = outY;
          if (r >= 0 && r < ph && c >= 0 && c < pw) {
            value = fy;
            if (r < kMarkerSide && c < 2 * kMarkerSide) value = c < kMarkerSide ? highY : lowY;
            if (recipe_.noise && r >= ph - kNoiseRows) {
              seed = seed * 1103515245u + 12345u;
              value = 16 + int((seed >> 16) % 220);
            }
          }
          y[size_t(fr) * w + fc] = (unsigned char)value;
        }
      }
      for (int fr = 0; fr < h / 2; ++fr) {
        for (int fc = 0; fc < w / 2; ++fc) {
          // The picture sample that the chroma sample's top-left luma sample belongs to.
          const int r = 2 * fr - py, c = 2 * fc - px;
          // A chroma sample covers 2 x 2 luma samples. With pictureY = 5, chroma row 2 covers
          // frame rows 4 and 5, so r is -1 although row 5 is the picture's first; allowing -1
          // gives that sample the picture's colour.
          const bool inside = r >= -1 && r < ph && c >= -1 && c < pw;
          const bool marker = inside && r < kMarkerSide && c < 2 * kMarkerSide;
          u[size_t(fr) * (w / 2) + fc] = (unsigned char)(!inside ? outU : marker ? greyU : fu);
          v[size_t(fr) * (w / 2) + fc] = (unsigned char)(!inside ? outV : marker ? greyV : fv);
        }
      }
      th_ycbcr_buffer buffer;
      buffer[0] = {w, h, w, y.data()};
      buffer[1] = {w / 2, h / 2, w / 2, u.data()};
      buffer[2] = {w / 2, h / 2, w / 2, v.data()};
      th_encode_ycbcr_in(encoder_, buffer);
      ogg_packet packet;
      while (th_encode_packetout(encoder_, i + 1 == recipe_.frames, &packet) > 0) {
        ogg_stream_packetin(&stream_, &packet);
        Pages(mux, false);
      }
    }
    // Pageout holds data back until a page is full, so the remainder has to be flushed.
    Pages(mux, true);
  }

 private:
  void Pages(Muxer* mux, bool flush) {
    ogg_page page;
    while ((flush ? ogg_stream_flush(&stream_, &page) : ogg_stream_pageout(&stream_, &page)) > 0) {
      mux->Add(page, th_granule_time(encoder_, ogg_page_granulepos(&page)));
    }
  }

  VideoRecipe recipe_;
  th_info info_;
  th_comment comment_;
  th_enc_ctx* encoder_ = nullptr;
  ogg_stream_state stream_;
  OggBytes first_;
};

class SoundEncoder {
 public:
  explicit SoundEncoder(const VideoRecipe& recipe) : recipe_(recipe) {
    vorbis_info_init(&info_);
    // A nonzero result means the encoder refuses these settings. The analysis state and block are
    // then never set up, which is why the destructor checks ok_ before clearing them.
    ok_ = vorbis_encode_init_vbr(&info_, recipe.channels, recipe.rate, 0.1f) == 0;
    vorbis_comment_init(&comment_);
    ogg_stream_init(&stream_, 0x5002);
    if (ok_) {
      vorbis_analysis_init(&dsp_, &info_);
      vorbis_block_init(&dsp_, &block_);
    }
  }
  ~SoundEncoder() {
    if (ok_) {
      vorbis_block_clear(&block_);
      vorbis_dsp_clear(&dsp_);
    }
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
    ogg_stream_clear(&stream_);
  }
  bool ok() const { return ok_; }

  void Headers(ogg_page* first, Muxer* rest) {
    ogg_packet id, comments, books;
    vorbis_analysis_headerout(&dsp_, &comment_, &id, &comments, &books);
    ogg_stream_packetin(&stream_, &id);
    ogg_stream_flush(&stream_, first);
    first_ = BytesOfPage(*first);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &books);
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) > 0) rest->AddHeader(page);
  }
  const OggBytes& FirstPage() const { return first_; }

  void Samples(double seconds, Muxer* mux) {
    // At 22050 Hz a third of a second gives 7350 samples, written as seven pieces of 1024 and one
    // of 182.
    const long total = long(std::lround(seconds * recipe_.rate));
    long done = 0;
    while (done < total) {
      int n = int(std::min<long>(1024, total - done));
      float** buffer = vorbis_analysis_buffer(&dsp_, n);
      for (int c = 0; c < recipe_.channels; ++c) {
        for (int i = 0; i < n; ++i) {
          // Time comes from the sample's place in the whole tone, not in the piece, so the sine
          // runs on without a jump.
          double t = double(done + i) / recipe_.rate;
          buffer[c][i] = float(kToneAmplitude * std::sin(2.0 * kPi * 440.0 * (c + 1) * t));
        }
      }
      vorbis_analysis_wrote(&dsp_, n);
      done += n;
      Blocks(mux);
    }
    // Writing 0 samples tells Vorbis that the input has ended, which lets the following Blocks
    // call fetch the last blocks.
    vorbis_analysis_wrote(&dsp_, 0);
    Blocks(mux);
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) > 0) {
      mux->Add(page, double(ogg_page_granulepos(&page)) / recipe_.rate);
    }
  }

 private:
  void Blocks(Muxer* mux) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      while (vorbis_bitrate_flushpacket(&dsp_, &packet)) {
        ogg_stream_packetin(&stream_, &packet);
        while (ogg_stream_pageout(&stream_, &page) > 0) {
          mux->Add(page, double(ogg_page_granulepos(&page)) / recipe_.rate);
        }
      }
    }
  }

  VideoRecipe recipe_;
  bool ok_ = false;
  vorbis_info info_;
  vorbis_comment comment_;
  vorbis_dsp_state dsp_;
  vorbis_block block_;
  ogg_stream_state stream_;
  OggBytes first_;
};

}  // namespace

Rgb FrameColour(int index, int count) {
  if (index == 0) return {255, 0, 0};
  if (index == count - 1) return {0, 0, 255};
  return {0, 255, 0};
}

VideoRecipe RecipeOf(int frames, int fps, int channels, bool noise) {
  VideoRecipe s;
  s.frames = frames;
  s.fpsNumerator = fps;
  s.channels = channels;
  s.noise = noise;
  return s;
}

// Digits 0 to 15 give 16 to 226. Steps of 14 leave room for coding errors: a level that is off by
// up to 6 still rounds to its digit.
int MarkerLevel(int digit) { return 16 + 14 * digit; }

int IndexOfMarkers(int highLevel, int lowLevel) {
  // Levels read as 47 and 83 round to digits 2 and 5, which is frame 37.
  return 16 * int(std::lround((highLevel - 16) / 14.0)) + int(std::lround((lowLevel - 16) / 14.0));
}

OggBytes MakeOggVideo(const VideoRecipe& recipe) {
  std::unique_ptr<PictureEncoder> picture(recipe.picture ? new PictureEncoder(recipe) : nullptr);
  std::unique_ptr<SoundEncoder> sound(recipe.channels > 0 ? new SoundEncoder(recipe) : nullptr);
  if ((picture && !picture->ok()) || (sound && !sound->ok())) return {};

  // Every stream's first page comes before any other page: picture first, then sound; then the
  // remaining headers of each, then the data pages in time order.
  ogg_page first;
  Muxer pictureHeaders, soundHeaders, data;
  if (picture) picture->Headers(&first, &pictureHeaders);
  if (sound) sound->Headers(&first, &soundHeaders);
  OggBytes out;
  if (picture) out.insert(out.end(), picture->FirstPage().begin(), picture->FirstPage().end());
  if (sound) out.insert(out.end(), sound->FirstPage().begin(), sound->FirstPage().end());
  for (Muxer* m : {&pictureHeaders, &soundHeaders}) {
    OggBytes pages = m->Finish();
    out.insert(out.end(), pages.begin(), pages.end());
  }
  if (picture) picture->Frames(&data);
  if (sound) {
    double seconds = recipe.soundSeconds > 0 ? recipe.soundSeconds
                                           : double(recipe.frames) * recipe.fpsDenominator / recipe.fpsNumerator;
    sound->Samples(seconds, &data);
  }
  OggBytes pages = data.Finish();
  out.insert(out.end(), pages.begin(), pages.end());
  return out;
}

std::vector<size_t> PageOffsets(const OggBytes& file) {
  std::vector<size_t> offsets;
  size_t at = 0;
  while (at + 27 <= file.size() && std::memcmp(&file[at], "OggS", 4) == 0) {
    // A page starts with 27 fixed bytes, the last of which counts the segments, followed by one
    // length byte per segment. Lengths of 255, 255 and 40 make a body of 550, so the next page is
    // 27 + 3 + 550 = 580 bytes on.
    size_t segments = file[at + 26];
    if (at + 27 + segments > file.size()) break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += file[at + 27 + i];
    offsets.push_back(at);
    at += 27 + segments + body;
  }
  return offsets;
}

bool RewritePage(OggBytes* file, size_t pageOffset,
                 const std::function<void(uint8_t* body, size_t size)>& edit) {
  OggBytes& f = *file;
  if (pageOffset + 27 > f.size() || std::memcmp(&f[pageOffset], "OggS", 4) != 0) return false;
  size_t segments = f[pageOffset + 26];
  size_t headerLength = 27 + segments;
  if (pageOffset + headerLength > f.size()) return false;
  size_t bodyLength = 0;
  for (size_t i = 0; i < segments; ++i) bodyLength += f[pageOffset + 27 + i];
  // Nothing has been changed up to here, so false leaves the file as it was, also when the page's
  // body is cut short.
  if (pageOffset + headerLength + bodyLength > f.size()) return false;
  edit(&f[pageOffset + headerLength], bodyLength);
  ogg_page page;
  page.header = &f[pageOffset];
  page.header_len = long(headerLength);
  page.body = &f[pageOffset + headerLength];
  page.body_len = long(bodyLength);
  // The page points into the file, so the new checksum lands in its header in place. Without it a
  // reader would drop the edited page.
  ogg_page_checksum_set(&page);
  return true;
}
