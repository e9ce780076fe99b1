// Include and exclude terms of a search text: words, "quoted phrases",
// -word and -"phrase" exclusions; matched against cell texts.
#pragma once

#include <juce_core/juce_core.h>

class CSearchTermList
{
public:
    struct TTerm
    {
        juce::String text;
        bool exclude = false;
    };

    void SetText(const juce::String& text);
    // True when the text contains an include term and none of the exclude
    // terms; a list of exclude terms only matches texts that contain none of
    // them. Positions of include terms go to starts/lengths when both are given.
    bool Matches(const juce::String& text, juce::Array<int>* starts, juce::Array<int>* lengths, bool stopAtFirst) const;

    int GetTermCount() const { return static_cast<int>(m_terms.size()); }
    const TTerm& GetTerm(int index) const { return m_terms[static_cast<size_t>(index)]; }
    int GetExcludeCount() const { return m_excludeCount; }

    bool m_phraseMode = false;
    bool m_caseSensitive = false;

private:
    int IndexIn(const juce::String& text, const juce::String& term) const;

    std::vector<TTerm> m_terms;
    int m_excludeCount = 0;
};
