// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A language file of any bytes applied to a stand-in for the nine windows.

#include "FuzzSupport.h"
#include "lang/LanguageFile.h"
#include "lang/TextTable.h"

using namespace vdx;

namespace {

// Windows 1 to 9; a control exists when its name is a known kind and a
// number, such as "Label3"; "Image1" has no caption.
class StandInWindows final : public LanguageTarget {
public:
    Lookup setControlCaption(int formNumber, std::string_view control, std::string_view caption) override
    {
        if (formNumber < 1 || formNumber > 9)
            return Lookup::NoSuchForm;
        if (control == "Image1")
            return Lookup::NoCaption;
        for (std::string_view kind : {"Label", "Command", "Frame", "Option", "Check", "Men"}) {
            if (control.substr(0, kind.size()) == kind && control.size() > kind.size()) {
                m_captionBytes += caption.size();
                return Lookup::Found;
            }
        }
        return Lookup::NoSuchControl;
    }

    bool setFormCaption(int formNumber, std::string_view caption) override
    {
        m_captionBytes += caption.size();
        return formNumber >= 1 && formNumber <= 9;
    }

    void setText(int index, std::string_view text) override
    {
        VDX_FUZZ_CHECK(index >= 0 && index < TextTable::kSize);
        m_texts.setText(index, std::string(text));
    }

private:
    TextTable m_texts;
    size_t m_captionBytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    LanguageSection section = LanguageSection(input.byte() % 3);
    const std::filesystem::path file = fuzz::WriteFile(fuzz::ScratchFolder() / "Fuzz.lng", input.rest());
    StandInWindows windows;
    MaybeError failure = ApplyLanguageFile(file, section, windows);
    if (failure)
        VDX_FUZZ_CHECK(!failure->message.empty());
    return 0;
}
