// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

namespace vdx {

// A time in nanoseconds since 1970 as ISO 8601 in UTC, to the second below
// it: "2026-12-16T09:10:28Z", the form the record's scan times have.
// Made without a date library, as a list of a million files has a million.
void AppendIsoUtc(int64_t nanoseconds, std::string& out);
std::string IsoUtcText(int64_t nanoseconds);

}  // namespace vdx
