// The application command table: the 431 registered command numbers, their
// registered names (kept in hot-key files), the string-table keys of their
// names, categories, the fixed hot-key-editor flags, the text tables filled at
// start-up and the hex <-> name maps of the command manager.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pvcmd
{
struct CommandEntry
{
    int id;
    const char* name; // registered name
    const char* key;  // string-table key of the name; "" when the name is built
};

extern const CommandEntry kCommandEntries[];
extern const int kNumCommandEntries;
extern const int kRegistrationOrder[];
extern const int kNumRegisteredCommands;

// JUCE's command flags.
enum CommandFlags
{
    kFlagDisabled = 1,
    kFlagTicked = 2,
    kFlagHiddenFromKeyEditor = 8,
    kFlagReadOnlyInKeyEditor = 16,
};

inline bool IdInRange(int id, int first, int last) { return id >= first && id <= last; }

// The registered command, or null.
const CommandEntry* FindCommand(int id);
// The category's string-table key ("" for the menu openers), null for numbers
// that are not registered.
const char* GetCommandCategoryKey(int id);
// The thirteen category keys, in table order.
const std::vector<std::string>& CategoryKeys();
// 8 and 16 as fixed for the hot-key editor.
int GetFixedCommandFlags(int id);
// False for the two preview sizes that report only the disabled part.
bool ReportsTickedFlag(int id);
// The fixed flags plus the state part (1 disabled, 2 ticked where reported).
int ComposeCommandFlags(int id, bool enabled, bool ticked);

// Text of a key as the language files hold it (MyLoadString: the key itself
// when no file holds it).
using TextLoader = std::function<std::string(const char* key)>;
// Removes mnemonic markers: without "&&" every '&' goes; otherwise single '&'
// go and "&&" becomes '&'.
std::string StripMnemonics(const std::string& text);

// The command name maps: lower-case hex number -> registered name and back.
struct CommandNameMaps
{
    std::map<std::string, std::string> hexToName;
    std::map<std::string, std::string> nameToHex;
};
std::string CommandHex(int id);
// Appends the registered numbers in registration order and (re)writes both
// name-map entries of each.
void RegisterAllCommands(std::vector<int>& out, CommandNameMaps& maps);
// A hot-key file's "keyString" back to the current number; 0 when unknown.
int CommandIdFromKeyString(const CommandNameMaps& maps, const std::string& keyString);

// The text tables of the blocks, the thirteen category texts and the Mix-menu
// captions; filled once by LoadCommandTexts.
class CommandTexts
{
public:
    void LoadCommandTexts(const TextLoader& loader);
    bool IsLoaded() const { return m_loaded; }
    // Slot text of a number whose block has a table; null otherwise.
    const std::string* TableText(int id) const;
    const std::string& CategoryText(int index) const { return m_categories.at(static_cast<size_t>(index)); }
    // The category text of a registered number ("" for menu openers).
    std::string CategoryTextOf(int id) const;
    const std::string& MixCaption(int id) const;
    // Sizes of the block tables (34, 25, 16, 39, 94, 50, 22, 53, 12, 25).
    static int TableSize(int blockBase);

private:
    std::map<int, std::vector<std::string>> m_tables;
    std::vector<std::string> m_categories;
    std::vector<std::string> m_mixCaptions;
    bool m_loaded = false;
};

// What the short name of a command depends on besides the tables.
struct ShortNameContext
{
    std::string undoSetName;          // the set that Undo would undo ("" none)
    std::string redoSetName;          // the set that Redo would redo
    bool hotKeyPageFilling = false;   // the hot-key page builds its list
    bool soundPageHasSelectedNotes = false;
};

// The command's short name; empty for numbers that are not registered.
std::string GetCommandShortName(int id, const CommandTexts& texts, const ShortNameContext& context,
                                const TextLoader& loader);
// The description: empty, except for MIDIQuantize.
std::string GetCommandDescription(int id, const TextLoader& loader);
}
