#include "CommandTable.h"

#include <algorithm>
#include <cstdio>

namespace pvcmd
{
namespace
{
struct CategoryRange
{
    int first;
    int last;
    int category; // index into the category keys, -1 for none
};

// Category of each registered number range.
const CategoryRange kCategoryRanges[] = {
    {10000, 10007, -1}, {10008, 10024, 1}, {10033, 10033, 1}, {12000, 12015, 1},
    {10025, 10026, 3},  {13023, 13023, 3}, {14048, 14051, 3}, {14064, 14065, 3},
    {17000, 17006, 3},  {17026, 17052, 3}, {10027, 10029, 2}, {13000, 13022, 2},
    {13024, 13038, 2},  {25000, 25000, 2}, {10030, 10030, 5}, {15000, 15026, 5},
    {15045, 15048, 5},  {11000, 11024, 0}, {14000, 14047, 4}, {14052, 14063, 4},
    {14066, 14084, 4},  {14086, 14093, 4}, {14085, 14085, 12}, {19000, 19033, 12},
    {15027, 15036, 8},  {15049, 15049, 8}, {19035, 19068, 8}, {15037, 15044, 10},
    {16000, 16019, 6},  {17007, 17025, 9}, {18000, 18011, 7}, {27000, 27024, 11},
};

const char* const kCategoryKeyList[] = {"FileMenu", "EditMenu", "MixMenu", "ViewMenu", "TrackMenu",
                                        "SoundMenu", "VideoMenu", "HelpMenu", "Category:MIDI_Editor",
                                        "Category:Snap", "Category:Env", "Category:Lane", "hotkey:cat:pp"};

struct TableBlock
{
    int base;
    int size;
};
const TableBlock kTableBlocks[] = {{10000, 34}, {11000, 25}, {12000, 16}, {13000, 39}, {14000, 94},
                                   {15000, 50}, {16000, 22}, {17000, 53}, {18000, 12}, {27000, 25}};

struct MixCaptionKey
{
    int id;
    const char* key;
};
const MixCaptionKey kMixCaptions[] = {
    {13000, "MixMenu:Play"},           {13001, "MixMenu:PlayFrom:Prev"},   {13002, "MixMenu:PlayFrom:Next"},
    {13006, "MixMenu:Volume:Exact"},   {13007, "MixMenu:Volume:200"},      {13008, "MixMenu:Volume:180"},
    {13009, "MixMenu:Volume:160"},     {13010, "MixMenu:Volume:140"},      {13011, "MixMenu:Volume:120"},
    {13012, "MixMenu:Volume:100"},     {13013, "MixMenu:Volume:80"},       {13014, "MixMenu:Volume:60"},
    {13015, "MixMenu:Volume:40"},      {13016, "MixMenu:Volume:20"},       {13022, "MixMenu:Markers:New"},
    {13023, "ViewMenu:Marker"},        {13024, "MixMenu:Markers:Delete"},  {13025, "SoundMenu:AutoMarkerWizard"},
    {13028, "MixMenu:Transpose:Up"},   {13029, "MixMenu:Transpose:Down"},  {13030, "MasterBarMenuItem8"},
    {13033, "MasterBarMenuItem9"},     {13034, "MasterBarMenuItem11"},     {13035, "MixMenu:AutoRecord:Overwrite"},
    {13036, "MixMenu:AutoRecord:Touch"}, {13037, "MixMenu:RecordAll"},
};


const TableBlock* TableBlockOf(int id)
{
    for (const TableBlock& block : kTableBlocks)
        if (id >= block.base && id < block.base + block.size)
            return &block;
    return nullptr;
}

// Slots that hold no command name or a text used elsewhere: the key to load,
// "" for an empty slot; null when the slot is an ordinary command slot.
const char* SpecialSlotKey(int id)
{
    switch (id)
    {
    case 10031:
    case 10032:
    case 14080:
    case 18003:
    case 18004:
    case 18005:
        return "";
    case 16020:
        return "KYRM_VideoProps";
    case 16021:
        return "KYRM_EditText";
    case 27008:
        return "MENUC_TrackBody_Lane_MIDI_Chan_ANY";
    case 27009:
        return "hotkey:Channel";
    default:
        if (IdInRange(id, 27010, 27024))
            return "";
        return nullptr;
    }
}
}

const CommandEntry* FindCommand(int id)
{
    const CommandEntry* end = kCommandEntries + kNumCommandEntries;
    const CommandEntry* found =
        std::lower_bound(kCommandEntries, end, id, [](const CommandEntry& e, int value) { return e.id < value; });
    return found != end && found->id == id ? found : nullptr;
}

const std::vector<std::string>& CategoryKeys()
{
    static const std::vector<std::string> keys(std::begin(kCategoryKeyList), std::end(kCategoryKeyList));
    return keys;
}

namespace
{
int CategoryIndexOf(int id)
{
    for (const CategoryRange& range : kCategoryRanges)
        if (IdInRange(id, range.first, range.last))
            return range.category;
    return -2;
}
}

const char* GetCommandCategoryKey(int id)
{
    if (FindCommand(id) == nullptr)
        return nullptr;
    const int index = CategoryIndexOf(id);
    return index >= 0 ? kCategoryKeyList[index] : "";
}

int GetFixedCommandFlags(int id)
{
    if (id == 10007 || IdInRange(id, 13007, 13016) || IdInRange(id, 14026, 14035) || IdInRange(id, 14039, 14047) ||
        IdInRange(id, 16007, 16016) || IdInRange(id, 17039, 17052) || IdInRange(id, 18000, 18011) || id == 25000 ||
        id == 27002 || IdInRange(id, 27008, 27024))
        return kFlagHiddenFromKeyEditor;
    if (IdInRange(id, 10000, 10006) || IdInRange(id, 13000, 13002))
        return kFlagReadOnlyInKeyEditor;
    return 0;
}

bool ReportsTickedFlag(int id) { return id != 16009 && id != 16016; }

int ComposeCommandFlags(int id, bool enabled, bool ticked)
{
    int flags = GetFixedCommandFlags(id);
    if (!enabled)
        flags |= kFlagDisabled;
    if (ticked && ReportsTickedFlag(id))
        flags |= kFlagTicked;
    return flags;
}

std::string StripMnemonics(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    if (text.find("&&") == std::string::npos)
    {
        for (char c : text)
            if (c != '&')
                out += c;
        return out;
    }
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '&')
        {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '&')
        {
            out += '&';
            ++i;
        }
    }
    return out;
}

std::string CommandHex(int id)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(id));
    return buffer;
}

void RegisterAllCommands(std::vector<int>& out, CommandNameMaps& maps)
{
    for (int i = 0; i < kNumRegisteredCommands; ++i)
    {
        const int id = kRegistrationOrder[i];
        out.push_back(id);
        if (const CommandEntry* entry = FindCommand(id))
        {
            const std::string hex = CommandHex(id);
            maps.hexToName[hex] = entry->name;
            maps.nameToHex[entry->name] = hex;
        }
    }
}

int CommandIdFromKeyString(const CommandNameMaps& maps, const std::string& keyString)
{
    auto it = maps.nameToHex.find(keyString);
    if (it == maps.nameToHex.end())
        return 0;
    return static_cast<int>(std::stoul(it->second, nullptr, 16));
}

int CommandTexts::TableSize(int blockBase)
{
    for (const TableBlock& block : kTableBlocks)
        if (block.base == blockBase)
            return block.size;
    return 0;
}

void CommandTexts::LoadCommandTexts(const TextLoader& loader)
{
    auto load = [&](const char* key) { return key[0] == 0 ? std::string() : StripMnemonics(loader(key)); };
    m_categories.clear();
    for (const char* key : kCategoryKeyList)
        m_categories.push_back(load(key));
    m_tables.clear();
    for (const TableBlock& block : kTableBlocks)
    {
        std::vector<std::string>& table = m_tables[block.base];
        table.assign(static_cast<size_t>(block.size), std::string());
        for (int slot = 0; slot < block.size; ++slot)
        {
            const int id = block.base + slot;
            if (const char* special = SpecialSlotKey(id))
            {
                table[static_cast<size_t>(slot)] = load(special);
                continue;
            }
            const CommandEntry* entry = FindCommand(id);
            if (entry != nullptr && entry->key[0] != 0)
                table[static_cast<size_t>(slot)] = load(entry->key);
        }
    }
    m_mixCaptions.assign(39, std::string());
    for (const MixCaptionKey& caption : kMixCaptions)
        m_mixCaptions[static_cast<size_t>(caption.id - 13000)] = load(caption.key);
    m_loaded = true;
}

const std::string* CommandTexts::TableText(int id) const
{
    const TableBlock* block = TableBlockOf(id);
    if (block == nullptr)
        return nullptr;
    auto it = m_tables.find(block->base);
    if (it == m_tables.end())
        return nullptr;
    return &it->second[static_cast<size_t>(id - block->base)];
}

std::string CommandTexts::CategoryTextOf(int id) const
{
    const int index = CategoryIndexOf(id);
    if (index < 0 || static_cast<size_t>(index) >= m_categories.size())
        return std::string();
    return m_categories[static_cast<size_t>(index)];
}

const std::string& CommandTexts::MixCaption(int id) const
{
    static const std::string empty;
    if (!IdInRange(id, 13000, 13038) || m_mixCaptions.empty())
        return empty;
    return m_mixCaptions[static_cast<size_t>(id - 13000)];
}

std::string GetCommandShortName(int id, const CommandTexts& texts, const ShortNameContext& context,
                                const TextLoader& loader)
{
    const CommandEntry* entry = FindCommand(id);
    if (entry == nullptr)
        return std::string();
    if (id == 27008)
        return *texts.TableText(27009) + " " + *texts.TableText(27008);
    if (IdInRange(id, 27009, 27024))
        return *texts.TableText(27009) + " " + std::to_string(id - 27008);
    if (const std::string* table = texts.TableText(id))
    {
        std::string name = *table;
        if ((id == 12000 || id == 12001) && !context.hotKeyPageFilling)
        {
            const std::string& setName = id == 12000 ? context.undoSetName : context.redoSetName;
            if (!setName.empty())
                name += " " + setName;
        }
        return name;
    }
    if (IdInRange(id, 19000, 19047) || id == 25000)
        return StripMnemonics(loader(entry->key));
    std::string name = loader(entry->key);
    if ((IdInRange(id, 19051, 19058) || id == 19060) && context.soundPageHasSelectedNotes)
        name += " " + loader("hotkey:pianoRoll:selection");
    return name;
}

std::string GetCommandDescription(int id, const TextLoader& loader)
{
    return id == 15027 ? loader("hotkey:descr:QuantizeDlg") : std::string();
}
}
