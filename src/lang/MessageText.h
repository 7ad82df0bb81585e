// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "lang/TextIds.h"
#include "lang/TextTable.h"

#include <QString>

#include <cstdint>
#include <string>

namespace vdx {

// Text N for display.
QString DisplayText(const TextTable& texts, TextId index);

// Text N, then the detail (UTF-8, naming the file and the reason) on a
// paragraph of its own.
QString MessageWithDetail(const TextTable& texts, TextId index, const std::string& detail);

// Text N with "%1" replaced by the argument.
QString TextWithArgument(const TextTable& texts, TextId index, const QString& argument);

// Which form of a text follows a count: one for exactly one, where the
// language file sets it; many otherwise. English and Swedish need no more.
TextId CountedText(const TextTable& texts, uint64_t count, TextId one, TextId many);

}  // namespace vdx
