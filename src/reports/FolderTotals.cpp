// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/FolderTotals.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/SectionTimes.h"
#include "io/LineReader.h"
#include "search/EntryScan.h"
#include "search/SearchCatalogue.h"
#include "text/CodePage.h"

#include <algorithm>
#include <unordered_map>

namespace vdx {

// Adds up sizes, file counts and newest times for a folder of one mirror and each folder below it.
// A typed path is first brought into the form ":\A\B", so "\Films\" becomes ":\Films" and an empty
// text becomes the root ":\". MirrorFolderTotals then scans the mirror's entries, books each file
// on its own folder through FolderIndex, and only after the scan rolls the sums up from children
// to parents. Inside, the root is held as ":" and gets its backslash back in the result.
std::string MirrorFolderPath(std::string_view typed)
{
    if (!typed.empty() && typed.front() == ':')
        typed.remove_prefix(1);
    while (!typed.empty() && typed.front() == '\\')
        typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == '\\')
        typed.remove_suffix(1);
    return ":\\" + std::string(typed);
}

namespace {

// Parent and children are indexes into FolderIndex's vector, not pointers, because the vector
// moves its elements as it grows. Bytes and files cover the folder's own files during the scan and
// the whole subtree after the roll-up.
struct Folder {
    std::string path;
    size_t parent = SIZE_MAX;
    uint64_t bytes = 0;
    uint64_t files = 0;
    int depth = 0;
    std::vector<size_t> children;
    int64_t modified = kNoTime;  // the newest of its own files, then of all under it
};

// The folders met so far, found by path; a folder brings its parents in.
class FolderIndex {
public:
    explicit FolderIndex(std::string top) : m_topLength(top.size())
    {
        m_index.emplace(top, 0);
        m_folders.push_back({std::move(top), SIZE_MAX, 0, 0, 0, {}, kNoTime});
    }

    // The folder with this path, which lies under the top folder.
    size_t folder(std::string_view path)
    {
        // Ends the recursion at the top folder, which has index 0.
        if (path.size() <= m_topLength)
            return 0;
        // Entries of the same folder in a row skip the map lookup.
        if (path == m_last)
            return m_lastIndex;
        const auto known = m_index.find(std::string(path));
        size_t index = 0;
        if (known != m_index.end()) {
            index = known->second;
        } else {
            // With top ":\A", the path ":\A\B\C" asks for ":\A\B", which asks for ":\A" and gets
            // 0. The parent must be made before the new index is taken, since making it can
            // lengthen the vector.
            const size_t parent = folder(path.substr(0, std::max(path.rfind('\\'), m_topLength)));
            index = m_folders.size();
            m_folders.push_back({std::string(path), parent, 0, 0, m_folders[parent].depth + 1, {}, kNoTime});
            m_folders[parent].children.push_back(index);
            m_index.emplace(std::string(path), index);
        }
        m_last = std::string(path);
        m_lastIndex = index;
        return index;
    }
    std::vector<Folder>& folders() { return m_folders; }

private:
    size_t m_topLength;
    std::vector<Folder> m_folders;
    std::unordered_map<std::string, size_t> m_index;
    std::string m_last;
    size_t m_lastIndex = 0;
};

}  // namespace

Expected<std::vector<FolderTotal>> MirrorFolderTotals(const std::filesystem::path& catalogue,
                                                      std::string_view mirrorName, std::string_view folder,
                                                      bool withTimes)
{
    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;
    // If the times cannot be opened, the totals are still made, with kNoTime in each folder.
    std::optional<SectionTimes> times = withTimes ? SectionTimes::Open(catalogue) : std::nullopt;
    EntryPlace place;
    // The root ":\" holds every path; another folder holds what begins with it and "\".
    const std::string top = folder == ":\\" ? std::string(":") : std::string(folder);
    // The closing backslash keeps ":\Films2\a" out of ":\Films".
    const std::string under = top + "\\";
    FolderIndex index(top);
    // The root needs no entry to prove it exists, so a mirror without entries gives one row of
    // zeros.
    bool found = top == ":";
    int sections = 0;
    ScanEntries(
        reader, nullptr,
        [&](std::string_view header) -> std::optional<bool> {
            // The mirror's entries run to the next header.
            if (sections > 0)
                return std::nullopt;
            const bool mirror = NameOfHeader(header) == mirrorName;
            sections += mirror ? 1 : 0;
            return mirror;
        },
        [&](std::string_view line, size_t) {
            const std::string_view path = FirstField(line);
            if (path.substr(0, under.size()) != under) {
                found = found || path == top;
                return;
            }
            found = true;
            if (path.back() == '\\') {  // a folder of its own
                // Registers the folder even if no file follows, so empty folders get a row too.
                index.folder(path.substr(0, path.size() - 1));
                return;
            }
            // The reference holds only until the next call of folder(), which may move the
            // vector's elements.
            Folder& holder = index.folders()[index.folder(path.substr(0, path.rfind('\\')))];
            holder.bytes += EntryLineSize(line).value_or(0);
            ++holder.files;
            if (times)
                holder.modified = std::max(holder.modified, times->at(place.headerOffset, place.line));
        },
        times ? &place : nullptr);
    // Checked before found, as a read that broke off may not have reached the folder.
    if (reader.error())
        return *reader.error();
    if (!found)
        return Error{"The mirror \"" + DecodeCp1252(mirrorName).toStdString() + "\" in \"" +
                     catalogue.string() + "\" has no folder \"" + DecodeCp1252(folder).toStdString() + "\""};

    // Children before parents: a folder is done once all its children are.
    std::vector<Folder>& folders = index.folders();
    std::vector<FolderTotal> totals;
    totals.reserve(folders.size());
    std::vector<std::pair<size_t, size_t>> stack{{0, 0}};  // folder, next child
    // Sorted before the walk, which moves the paths out of the folders.
    for (Folder& each : folders)
        std::sort(each.children.begin(), each.children.end(),
                  [&folders](size_t a, size_t b) { return folders[a].path < folders[b].path; });
    while (!stack.empty()) {
        auto& [at, next] = stack.back();
        // The emplace_back invalidates at and next, so the loop starts over at once. With children
        // A and C of the top and B inside A, the rows come out as B, A, C, top.
        if (next < folders[at].children.size()) {
            stack.emplace_back(folders[at].children[next++], 0);
            continue;
        }
        Folder& done = folders[at];
        // By now the folder's own sums are complete: 10 bytes in B and 5 directly in A make 15 for
        // A.
        if (done.parent != SIZE_MAX) {
            folders[done.parent].bytes += done.bytes;
            folders[done.parent].files += done.files;
            folders[done.parent].modified = std::max(folders[done.parent].modified, done.modified);
        }
        totals.push_back({done.path == ":" ? std::string(":\\") : std::move(done.path), done.bytes,
                          done.files, done.depth, done.modified});
        stack.pop_back();
    }
    return totals;
}

}  // namespace vdx
