// What the fuzz targets share: the length field a text claims, to skip the
// inputs that would only make a run allocate gigabytes.
#pragma once

#include "format/Streams.h"
#include "format/base64.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// The length field `text` decodes to, or 0.
inline std::int32_t Claimed(std::string_view text) {
    sigilano::MemoryStream envelope;
    sigilano::Base64ToStream(text, envelope);
    std::int32_t stored = 0;
    if (envelope.Size() >= 4) std::memcpy(&stored, envelope.Bytes().data(), 4);
    return stored;
}
