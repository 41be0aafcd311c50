#pragma once
// Picture helpers of the decode-card library: the plane scaler, packed 4:2:2 to planar
// 4:2:0 conversion, and the 24-bit BMP writer.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::cardlink {

// Scales one 8-bit plane of w x h to W x H: the 6-tap filter (luma) or the 2-tap filter
// (chroma). False for sizes below 1.
bool ScalePlaneLuma(const uint8_t* src, int w, int h, uint8_t* dst, int W, int H);
bool ScalePlaneChroma(const uint8_t* src, int w, int h, uint8_t* dst, int W, int H);

// Packed 4:2:2 layouts.
enum class Packed422 { Yuyv, Uyvy };  // Y0 U Y1 V and U Y0 V Y1
// Converts w x h packed pixels (rows of `pitch` bytes) into planar 4:2:0 (Y, U, V); each
// chroma sample of the output is the mean of the two rows it covers.
void PackedToPlanar(Packed422 layout, const uint8_t* src, int pitch, int w, int h, uint8_t* y, uint8_t* u,
                    uint8_t* v);
// The reverse: planar 4:2:0 into packed rows, each chroma row serving two picture rows.
void PlanarToPacked(Packed422 layout, const uint8_t* y, const uint8_t* u, const uint8_t* v, int w, int h,
                    uint8_t* dst, int pitch);

// Planar 4:2:0 into 24-bit blue, green, red rows, top row first (BT.601, video range).
void PlanarToBgr(const uint8_t* y, const uint8_t* u, const uint8_t* v, int w, int h, uint8_t* bgr);

// Writes the BMP of a planar 4:2:0 picture of `size` bytes (JQ_ConvertToBmpFile).
int ConvertToBmp(const uint8_t* picture, int64_t size, int width, int height, const std::string& path);

// Creates every folder named by a prefix of `path` that ends before a '/'.
void CreateFoldersOf(const std::string& path);

}  // namespace tavix::cardlink
