// The mouse-operation modes the user chooses from: display name, a description of the bindings
// and the id that the view settings store (id n selects binding scheme n + 4).
#pragma once

#include <string>
#include <vector>

struct MouseOperationMode {
    std::wstring name;
    // Lines joined by '\n'; a binding line is label, tab, colon, two blanks, binding.
    std::wstring description;
    int id = 0;
};

// Appends one entry (copies of both texts).
void AddMouseOperationMode(std::vector<MouseOperationMode>& list, const std::wstring& name,
                           const std::wstring& description, int id);

// The nine modes (ids 1 and 3 to 10, in that order), in Japanese when japanese is non-zero,
// else in English. Callers pass !IsEnglishUI().
std::vector<MouseOperationMode> BuildMouseOperationModes(int japanese);
