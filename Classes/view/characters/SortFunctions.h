#pragma once
// Orders of the selection lists. Each comparator tells whether its first argument is greater than its
// second; exchangeSort swaps on "greater", so lists come out in ascending order and equal keys never
// trade places with each other.

#include <cstddef>
#include <utility>
#include <vector>

#include "NP_Client.pb.h"

struct CRoleSortFunction {
    bool operator()(const net_protocol::G2CCharacter& a, const net_protocol::G2CCharacter& b) const {
        return a.level() > b.level();
    }
};

// By the level limit of the equipment entry (0 for a piece the table lacks).
struct CEquipSortFunction {
    bool operator()(const net_protocol::Equip& a, const net_protocol::Equip& b) const;
    static int levelLimit(int templateId);
};

// By the level limit of the item entry (0 for an item the table lacks).
struct CItemSortFunction {
    bool operator()(const net_protocol::Item& a, const net_protocol::Item& b) const;
    static int levelLimit(int templateId);
};

// For each position, every later element that it is greater than is swapped into it.
template <class T, class Greater>
void exchangeSort(std::vector<T>& list, Greater greater) {
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (greater(list[i], list[j])) std::swap(list[i], list[j]);
}
