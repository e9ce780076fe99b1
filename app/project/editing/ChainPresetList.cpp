#include "ChainPresetList.h"

#include "utilities/Observable.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>

namespace
{
// The framework's enumeration takes a bounded, writable path.
AIList<MetaPresetStorage>* Enumerate(const std::string& folder)
{
    char path[260] = {};
    if (folder.size() >= sizeof path)
        return nullptr;
    std::snprintf(path, sizeof path, "%s", folder.c_str());
    return MetaPresets::EnumMetaEffects(path);
}

void FreeEntry(MetaPresetStorage& entry)
{
    MetaPresets::Destroy(entry.preset);
    delete entry.presetV2;
    entry.preset = nullptr;
    entry.presetV2 = nullptr;
}
} // namespace

CChainPresetList::~CChainPresetList() { Free(); }

void CChainPresetList::Free()
{
    if (m_list == nullptr)
        return;
    MetaPresets::ClearMetaEffectsList(m_list);
    MetaPresets::Destroy(m_list);
    m_list = nullptr;
}

std::string CChainPresetList::EntryName(const MetaPresetStorage& entry)
{
    if (entry.presetV2 != nullptr && entry.presetV2->name.isNotEmpty())
        return entry.presetV2->name.toStdString();
    if (entry.preset != nullptr)
        return std::string(entry.preset->name, strnlen(entry.preset->name, sizeof entry.preset->name));
    return {};
}

void CChainPresetList::RefreshMetaPresets()
{
    Free();
    // An empty user folder would make the framework list its own folder twice.
    AIList<MetaPresetStorage>* user = m_userFolder.empty() ? nullptr : Enumerate(m_userFolder);
    AIList<MetaPresetStorage>* meta = Enumerate(m_metaFolder);
    if (user != nullptr)
    {
        if (meta != nullptr)
        {
            for (int i = 0; i < meta->Count(); ++i)
                user->Add((*meta)[i]);
            // The entries moved over; only the list goes.
            MetaPresets::Destroy(meta);
        }
        m_list = user;
    }
    else
    {
        m_list = meta;
    }
    if (m_list != nullptr)
    {
        // From the last entry to the second: a name an earlier entry has (any case) goes.
        for (int i = m_list->used - 1; i >= 1; --i)
        {
            const juce::String name(juce::CharPointer_UTF8(EntryName(m_list->elements[i]).c_str()));
            if (name.isEmpty())
                continue;
            bool earlier = false;
            for (int j = 0; j < i && !earlier; ++j)
                earlier = name.equalsIgnoreCase(juce::String(juce::CharPointer_UTF8(EntryName(m_list->elements[j]).c_str())));
            if (!earlier)
                continue;
            FreeEntry(m_list->elements[i]);
            for (int k = i; k + 1 < m_list->used; ++k)
                m_list->elements[k] = m_list->elements[k + 1];
            m_list->elements[--m_list->used] = MetaPresetStorage{};
        }
    }
    if (m_observers != nullptr)
        m_observers->SendNotification(kPresetsChanged, nullptr);
}

std::vector<std::string> CChainPresetList::Names() const
{
    std::vector<std::string> names;
    if (m_list != nullptr)
        for (int i = 0; i < m_list->used; ++i)
            names.push_back(EntryName(m_list->elements[i]));
    return names;
}
