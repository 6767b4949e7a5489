#pragma once

#include "common/TextRules.h"
#include "common/modErrorHandling.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

// The ordered, 1-based, keyed collection behind clsUsers, clsFolders and clsMemos. Keys ignore
// letter case; a missing key or position yields nothing rather than failing. Lookups by key go
// through a hash, so reading a folder of many memos does not grow with the square of their count.
template <class T> class KeyedCollection {
public:
    int Count() const { return static_cast<int>(mEntries.size()); }

    // 1-based position of the key, 0 when absent.
    int IndexOf(const QString& sKey) const {
        const T* item = Item(sKey);
        for (size_t i = 0; item && i < mEntries.size(); ++i)
            if (mEntries[i].Item.get() == item)
                return static_cast<int>(i) + 1;
        return 0;
    }

    T* Item(const QString& sKey) const {
        // A key that folding leaves as it is is looked up as it stands, without a copy.
        return modText::IsCaseFolded(sKey) ? mByKey.value(sKey, nullptr) : mByKey.value(Folded(sKey), nullptr);
    }
    T* Item(int lIndex) const { return InRange(lIndex) ? mEntries[lIndex - 1].Item.get() : nullptr; }

    // Inserts before position lBefore (Count() + 1 appends). A key already present is a failure.
    T* Insert(int lBefore, const QString& sKey, std::unique_ptr<T> objItem, const QString& sSource) {
        // One look-up: the slot is made empty when the key is new.
        T*& slot = mByKey[Folded(sKey)];
        if (slot)
            FailDuplicateKey(sSource);
        T* item = objItem.get();
        slot = item;
        mEntries.insert(mEntries.begin() + (lBefore - 1), Entry{sKey, std::move(objItem)});
        return item;
    }
    T* Append(const QString& sKey, std::unique_ptr<T> objItem, const QString& sSource) {
        return Insert(Count() + 1, sKey, std::move(objItem), sSource);
    }

    // Hands the removed item to the caller, who may keep or drop it; nothing when absent.
    std::unique_ptr<T> Remove(const QString& sKey) { return Remove(IndexOf(sKey)); }
    std::unique_ptr<T> Remove(int lIndex) {
        if (!InRange(lIndex))
            return nullptr;
        std::unique_ptr<T> item = std::move(mEntries[lIndex - 1].Item);
        mByKey.remove(Folded(mEntries[lIndex - 1].Key));
        mEntries.erase(mEntries.begin() + (lIndex - 1));
        return item;
    }

    // Room for lCount items in all, so that filling a large collection does not move it again and again.
    void Reserve(size_t lCount) {
        mEntries.reserve(lCount);
        mByKey.reserve(qsizetype(lCount));
    }

    void Clear() {
        mByKey.clear();
        mEntries.clear();
    }

    // Orders the items by less; of items that compare equal, the one added later comes first.
    template <class Less> void SortLaterFirstAmongEquals(Less less) {
        std::reverse(mEntries.begin(), mEntries.end());
        std::stable_sort(mEntries.begin(), mEntries.end(),
                         [&](const Entry& a, const Entry& b) { return less(*a.Item, *b.Item); });
    }

    // Gives the item at lIndex a new key, keeping its position.
    void ReKey(int lIndex, const QString& sNewKey, const QString& sSource) {
        Entry& entry = mEntries[lIndex - 1];
        const T* existing = Item(sNewKey);
        if (existing && existing != entry.Item.get())
            FailDuplicateKey(sSource);
        mByKey.remove(Folded(entry.Key));
        mByKey.insert(Folded(sNewKey), entry.Item.get());
        entry.Key = sNewKey;
    }

    [[noreturn]] static void FailDuplicateKey(const QString& sSource) {
        modErrorHandling::HandleFailure(457, sSource,
                                        QStringLiteral("This key is already associated with an element of this "
                                                       "collection"));
    }

private:
    struct Entry {
        QString Key;
        std::unique_ptr<T> Item;
    };

    bool InRange(int lIndex) const { return lIndex >= 1 && lIndex <= Count(); }
    static QString Folded(const QString& sKey) { return modText::CaseFolded(sKey); }

    std::vector<Entry> mEntries;
    QHash<QString, T*> mByKey; // case-folded key -> item of mEntries
};
