/*
 * Splices an Exif segment holding one orientation value into an encoded JPEG, in either byte
 * order. The header tests use it to compare the turned image that decoding gives with the stored
 * size that header reading reports. Both payloads pad to 32 bytes.
 */
#pragma once
// A JPEG with an Exif segment carrying one orientation tag, placed before the frame header.

#include <string>

namespace quillmark::images {

inline std::string withExifOrientation(const std::string& jpeg, char orientation = 6, bool littleEndian = false) {
  const std::string bigEndian("Exif\0\0"
                              "MM\x00\x2A\x00\x00\x00\x08"
                              "\x00\x01"
                              "\x01\x12\x00\x03\x00\x00\x00\x01\x00",
                              25);
  const std::string little("Exif\0\0"
                           "II\x2A\x00\x08\x00\x00\x00"
                           "\x01\x00"
                           "\x12\x01\x03\x00\x01\x00\x00\x00",
                           24);
  const std::string payload = littleEndian ? little + orientation + std::string("\0\0\0\0\0\0\0", 7)
                                           : bigEndian + orientation + std::string("\0\0\0\0\0\0", 6);
  // The length field counts its own two bytes but not the marker; its high byte is fixed at zero,
  // which the 34-byte total stays within.
  const std::string segment = std::string("\xFF\xE1\x00", 3) + static_cast<char>(payload.size() + 2) + payload;
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

}  // namespace quillmark::images
