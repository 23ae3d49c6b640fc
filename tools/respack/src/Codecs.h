// Encoders for what the package ships: PNG, JPEG, CCZ-compressed PVR textures and WAV sounds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Files.h"
#include "Image.h"

namespace respack {

bool encodePng(const Image& img, Bytes& out);
bool decodePng(const Bytes& in, Image& out);
bool encodeJpeg(const Image& img, int quality, Bytes& out);
// Loads the JPEG writer once, before encoders run on several threads.
void prepareEncoders();

// Texture layout read by the engine's texture cache (all sizes in bytes):
//
//   CCZ container, 16-byte header, every field big-endian:
//     0  char[4]  "CCZ!"
//     4  uint16   compression type: 0 = zlib
//     6  uint16   version: 2
//     8  uint32   reserved: 0
//    12  uint32   length of the uncompressed data
//    16  ...      one zlib stream (with its zlib header) holding a PVR v3 file
//
//   PVR v3 file, 52-byte header, every field little-endian:
//     0  uint32   0x03525650 ("PVR" 3)
//     4  uint32   flags: 0x02 = colours premultiplied by alpha (always set here)
//     8  uint64   pixel format: bytes 'r','g','b','a',8,8,8,8 = RGBA8888
//    16  uint32   colour space: 0 (linear)
//    20  uint32   channel type: 0 (unsigned byte, normalised)
//    24  uint32   height
//    28  uint32   width
//    32  uint32   depth 1, then surfaces 1, faces 1, mip-map levels 1 (offsets 32..44)
//    48  uint32   metadata size: 0
//    52  ...      width * height * 4 bytes R,G,B,A, rows top to bottom, premultiplied
Bytes encodePvr3Rgba8888(const Image& img);
bool wrapCcz(const Bytes& payload, Bytes& out);
bool unwrapCcz(const Bytes& in, Bytes& out);  // for checks and tests
bool decodePvr3Rgba8888(const Bytes& in, Image& out);

struct ToneSpec {
    double seconds = 0.3;
    double freqStart = 660;  // Hz
    double freqEnd = 440;    // Hz, swept linearly
    double volume = 0.5;     // 0..1
    bool melody = false;     // a short looped arpeggio instead of one sweep
};
// 16-bit mono PCM at 22050 Hz in a RIFF/WAVE container; SDL2_mixer detects it from the bytes,
// whatever the file name says.
Bytes synthWav(const ToneSpec& tone);

}  // namespace respack
