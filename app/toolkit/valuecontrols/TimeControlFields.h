// The three number fields of the time control: minutes, seconds and
// milliseconds, or measure, beat and thousandths of a beat; typing, range
// fixes, Up/Down steps with carries, and the change check of an ended edit.
#pragma once

#include <string>

class TimeControlFields
{
public:
    static constexpr int kTimeControlChanged = 1180;

    bool zeroBased = false;     // a length: beats from 0, at least 20 thousandths of nothing
    bool timeMode = true;
    int beatsPerMeasure = 4;

    // A field shows "-" where the mask's byte is set or the value is negative.
    void SetValues(const int values[3], const char* mask = nullptr);
    void SetFieldText(int index, const std::string& text);
    const std::string& GetFieldText(int index) const { return mFields[index < 0 || index > 2 ? 0 : index]; }
    // The field's leading integer when it holds a digit, else -1.
    int GetFieldValue(int index) const;
    void Normalise(int index);
    // Up (+1) or Down (-1) in a field.
    void Step(int index, int delta);
    // The edit of field index ended: fields index..2 normalised; true (send
    // 1180) when a value differs from the stored ones, which are then updated.
    bool EndEdit(int index);
    // Tab and Shift+Tab order of the fields.
    static int NextField(int index, bool backwards) { return backwards ? (index + 2) % 3 : (index + 1) % 3; }
    int GetValue(int index) const { return mValues[index < 0 || index > 2 ? 0 : index]; }

private:
    void Show(int index, int value) { mFields[index] = std::to_string(value); }
    int MinBeat() const { return zeroBased ? 0 : 1; }
    int MaxBeat() const { return zeroBased ? beatsPerMeasure - 1 : beatsPerMeasure; }
    void NormaliseAll();

    std::string mFields[3];
    int mValues[3] = {0, 0, 0};
};
