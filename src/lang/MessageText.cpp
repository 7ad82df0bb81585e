// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/MessageText.h"

#include "text/CodePage.h"

namespace vdx {

// Builds display strings from the text table, whose entries are code page 1252 bytes until
// DisplayText decodes them.
QString DisplayText(const TextTable& texts, TextId index)
{
    return DecodeCp1252(texts.text(index));
}

QString MessageWithDetail(const TextTable& texts, TextId index, const std::string& detail)
{
    QString lead = DisplayText(texts, index);
    // With no lead text the detail stands alone, without the blank line before it.
    if (lead.isEmpty())
        return QString::fromStdString(detail);
    return lead + QStringLiteral("\n\n") + QString::fromStdString(detail);
}

QString TextWithArgument(const TextTable& texts, TextId index, const QString& argument)
{
    return DisplayText(texts, index).replace(QStringLiteral("%1"), argument);
}

TextId CountedText(const TextTable& texts, uint64_t count, TextId one, TextId many)
{
    // With count 1 and kTextScanSkippedOne left empty, the result is kTextScanSkipped, so an older
    // language file still shows a text.
    return count == 1 && !texts.text(one).empty() ? one : many;
}

}  // namespace vdx
