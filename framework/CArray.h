// A growable array with the interface the scene objects were written against
// (SetSize, GetSize, GetData, Add, RemoveAll), kept over std::vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class CArray {
public:
    // n elements; new ones are value-initialised, those beyond n are dropped. growBy is
    // accepted for the familiar call shape and has no effect.
    void SetSize(int64_t n, int growBy = -1) {
        (void)growBy;
        m_items.resize(n < 0 ? 0 : static_cast<size_t>(n));
    }
    int64_t GetSize() const { return static_cast<int64_t>(m_items.size()); }
    int64_t GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    T* GetData() { return m_items.data(); }
    const T* GetData() const { return m_items.data(); }
    T& operator[](int64_t i) { return m_items[static_cast<size_t>(i)]; }
    const T& operator[](int64_t i) const { return m_items[static_cast<size_t>(i)]; }
    T& GetAt(int64_t i) { return m_items[static_cast<size_t>(i)]; }
    const T& GetAt(int64_t i) const { return m_items[static_cast<size_t>(i)]; }
    int64_t Add(const T& item) {
        m_items.push_back(item);
        return GetSize() - 1;
    }
    void Append(const CArray& other) { m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end()); }
    void RemoveAll() { std::vector<T>().swap(m_items); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T> m_items;
};
