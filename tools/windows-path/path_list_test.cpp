/*
 * Runs the PATH list edits on in-memory strings and compares whole results, so a lost or extra
 * separator fails a case. The matching rule is tested first, because adding and removing both
 * depend on it to find an entry. Adding is then checked together with its inverse, and removal is
 * also checked on lists that adding did not produce.
 */
#include "path_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pellam::windows_path::same_folder;
using pellam::windows_path::with_entry;
using pellam::windows_path::without_entry;

// Has no trailing backslash or quotes, and the expected lists below rely on that because an added
// entry is copied in verbatim.
const std::wstring folder = L"C:\\Program Files\\Pellam USB";

TEST(PathList, SameFolderIgnoresCaseTrailingBackslashesAndQuotes) {
    struct Case {
        const wchar_t* entry;
        bool same;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\Pellam USB", true},
        {L"c:\\PROGRAM FILES\\pellam usb", true},
        {L"C:\\Program Files\\Pellam USB\\", true},
        {L"C:\\Program Files\\Pellam USB\\\\", true},
        {L"\"C:\\Program Files\\Pellam USB\"", true},
        {L"C:\\Program Files\\Pellam", false},
        {L"C:\\Program Files\\Pellam USB 2", false},
        {L" C:\\Program Files\\Pellam USB", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_folder(c.entry, folder), c.same) << c.entry;
    // Both sizes are 0 here, so without the explicit empty check the comparison loop would find no
    // difference and report a match.
    EXPECT_FALSE(same_folder(L"", L"")) << "an empty entry names no folder";
}

// Adding appends one entry; removing it again gives back the list character for character.
TEST(PathList, AddThenRemoveGivesBackTheList) {
    struct Case {
        std::wstring list;
        std::wstring added;
    };
    std::wstring long_list = L"%SystemRoot%\\system32";
    for (int i = 0; long_list.size() < 3000; ++i)
        long_list += L";C:\\Werkzeug \u00e4 " + std::to_wstring(i) + L"\\";
    // For ";" the result has three entries: empty, the folder, empty. Removal takes the middle one
    // with the separator before it, leaving ";".
    const Case cases[] = {
        {L"", folder},
        {L"C:\\A", L"C:\\A;" + folder},
        {L"C:\\A;", L"C:\\A;" + folder + L";"},
        {L";", L";" + folder + L";"},
        {L"C:\\A;;%USERPROFILE%\\bin\\", L"C:\\A;;%USERPROFILE%\\bin\\;" + folder},
        {L"C:\\Program Files\\Pellam;C:\\B", L"C:\\Program Files\\Pellam;C:\\B;" + folder},
        {long_list, long_list + L";" + folder},
    };
    for (const Case& c : cases) {
        const auto added = with_entry(c.list, folder);
        // Asserts rather than expects, since the optional is dereferenced next.
        ASSERT_TRUE(added.has_value()) << c.list.size();
        EXPECT_EQ(*added, c.added);
        const auto removed = without_entry(*added, folder);
        ASSERT_TRUE(removed.has_value()) << c.list.size();
        EXPECT_EQ(*removed, c.list);
    }
}

TEST(PathList, AddsNothingWhenTheFolderIsOnTheList) {
    EXPECT_FALSE(with_entry(L"C:\\A;c:\\program files\\pellam usb\\;C:\\B", folder));
    EXPECT_FALSE(with_entry(L"\"C:\\Program Files\\Pellam USB\"", folder));
}

// Removing takes one entry and one separator beside it, and nothing else.
TEST(PathList, RemovesExactlyOneEntry) {
    struct Case {
        std::wstring list;
        std::wstring removed;
    };
    // A match in first place has no separator before it, so the one after it goes instead.
    const Case cases[] = {
        {folder, L""},
        {folder + L";C:\\A", L"C:\\A"},
        {L"C:\\A;" + folder + L"\\;C:\\B", L"C:\\A;C:\\B"},
        {L"C:\\A;;c:\\program files\\pellam usb", L"C:\\A;"},
        // A user's own copy of it stays: the install appended the last one.
        {folder + L";C:\\A;" + folder, folder + L";C:\\A"},
    };
    for (const Case& c : cases) {
        const auto removed = without_entry(c.list, folder);
        ASSERT_TRUE(removed.has_value()) << c.list.size();
        EXPECT_EQ(*removed, c.removed);
    }
    EXPECT_FALSE(without_entry(L"C:\\A;C:\\Program Files\\Pellam;C:\\Program Files\\Pellam USB 2", folder));
    // An empty list still splits into one empty entry, which matches nothing.
    EXPECT_FALSE(without_entry(L"", folder));
}

}  // namespace
