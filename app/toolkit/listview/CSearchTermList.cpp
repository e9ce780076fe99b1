#include "listview/CSearchTermList.h"

void CSearchTermList::SetText(const juce::String& text)
{
    m_terms.clear();
    m_excludeCount = 0;
    if (m_phraseMode)
    {
        const juce::String phrase = text.trim();
        if (phrase.isNotEmpty())
            m_terms.push_back({phrase, false});
        return;
    }
    juce::StringArray tokens;
    tokens.addTokens(text, true);
    for (const juce::String& raw : tokens)
    {
        const juce::String token = raw.trim();
        if (token.isEmpty())
            continue;
        TTerm term;
        if (token.length() >= 2 && token.startsWithChar('"') && token.endsWithChar('"'))
            term.text = token.substring(1, token.length() - 1);
        else if (token.length() >= 3 && token.startsWith("-\"") && token.endsWithChar('"'))
        {
            term.text = token.substring(2, token.length() - 1);
            term.exclude = true;
        }
        else if (token.startsWithChar('-'))
        {
            term.text = token.substring(1);
            term.exclude = true;
        }
        else
            term.text = token;
        // A lone quote or minus sign leaves nothing to search for.
        if (term.text.isEmpty())
            continue;
        m_terms.push_back(term);
        if (term.exclude)
            ++m_excludeCount;
    }
}

int CSearchTermList::IndexIn(const juce::String& text, const juce::String& term) const
{
    return m_caseSensitive ? text.indexOf(term) : text.indexOfIgnoreCase(term);
}

bool CSearchTermList::Matches(const juce::String& text, juce::Array<int>* starts, juce::Array<int>* lengths,
                              bool stopAtFirst) const
{
    if (starts != nullptr)
        starts->clearQuick();
    if (lengths != nullptr)
        lengths->clearQuick();
    if (m_terms.empty())
        return true;
    const int includeCount = static_cast<int>(m_terms.size()) - m_excludeCount;
    if (includeCount == 0)
    {
        for (const TTerm& term : m_terms)
            if (IndexIn(text, term.text) >= 0)
                return false;
        return true;
    }
    const bool early = stopAtFirst || starts == nullptr || lengths == nullptr;
    bool matched = false;
    int excludesTested = 0;
    for (const TTerm& term : m_terms)
    {
        const int at = IndexIn(text, term.text);
        if (term.exclude)
        {
            ++excludesTested;
            if (at >= 0)
                return false;
            continue;
        }
        if (at < 0)
            continue;
        matched = true;
        if (starts != nullptr && lengths != nullptr)
        {
            starts->add(at);
            lengths->add(term.text.length());
        }
        if (early && excludesTested == m_excludeCount)
            return true;
    }
    return matched;
}
