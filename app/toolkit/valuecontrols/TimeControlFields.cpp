#include "valuecontrols/TimeControlFields.h"

#include <cctype>
#include <cstdlib>

void TimeControlFields::SetValues(const int values[3], const char* mask)
{
    for (int i = 0; i < 3; ++i)
    {
        mValues[i] = values[i];
        if ((mask && mask[i]) || values[i] < 0)
            mFields[i].assign(1, '-');   // assign(): g++ 12 warns falsely on = "-"
        else
            Show(i, values[i]);
    }
}

void TimeControlFields::SetFieldText(int index, const std::string& text)
{
    if (index >= 0 && index <= 2)
        mFields[index] = text;
}

int TimeControlFields::GetFieldValue(int index) const
{
    if (index < 0 || index > 2)
        return -1;
    const std::string& text = mFields[index];
    bool digit = false;
    for (char c : text)
        digit = digit || std::isdigit(static_cast<unsigned char>(c));
    if (!digit)
        return -1;
    return std::atoi(text.c_str());
}

void TimeControlFields::Normalise(int index)
{
    const int v = GetFieldValue(index);
    switch (index)
    {
    case 0:
        if (timeMode)
        {
            if (v < 0)
                Show(0, 0);
        }
        else if (v < MinBeat())   // a measure never below the first
            Show(0, zeroBased ? 0 : 1);
        break;
    case 1:
        if (timeMode)
        {
            if (v < 0)
                Show(1, 0);
            else if (v >= 60)
                Show(1, 59);
        }
        else if (v < MinBeat())
            Show(1, MinBeat());
        else if (v > MaxBeat())
            Show(1, MaxBeat());
        break;
    case 2:
        if (v < 0)
            Show(2, 0);
        else if (v >= 1000)
            Show(2, 999);
        else if (v <= 20 && zeroBased && GetFieldValue(0) <= 0 && GetFieldValue(1) <= 0)
            Show(2, 20);
        break;
    default:
        break;
    }
}

void TimeControlFields::NormaliseAll()
{
    Normalise(2);
    Normalise(1);
    Normalise(0);
}

void TimeControlFields::Step(int index, int delta)
{
    if (index < 0 || index > 2 || delta == 0)
        return;
    int start = GetFieldValue(index);
    if (start < 0)
        start = mFields[index] == "-" && zeroBased && index != 0 ? -1 : 0;
    int v = start + delta;
    if (index == 2)
    {
        bool wrapped = false;
        if (v < 0)
        {
            v = 999;
            wrapped = true;
        }
        else if (v > 999)
        {
            v = 0;
            wrapped = true;
        }
        Show(2, v);
        if (wrapped)
            Step(1, delta);
    }
    else if (index == 1)
    {
        const int lo = timeMode ? 0 : MinBeat();
        const int hi = timeMode ? 59 : MaxBeat();
        bool wrapped = false;
        if (v < lo)
        {
            v = hi;
            wrapped = true;
        }
        else if (v > hi)
        {
            v = lo;
            wrapped = true;
        }
        Show(1, v);
        if (!timeMode)
            Normalise(2);
        if (wrapped)
            Step(0, delta);
    }
    else
        Show(0, v);
    NormaliseAll();
}

bool TimeControlFields::EndEdit(int index)
{
    for (int i = index < 0 ? 0 : index; i <= 2; ++i)
        Normalise(i);
    bool changed = false;
    for (int i = 0; i < 3; ++i)
    {
        const int v = GetFieldValue(i);
        if (v != mValues[i])
        {
            changed = true;
            mValues[i] = v;
        }
    }
    return changed;
}
