// The sector editor's list container: a singly linked list of elements that may own them, with
// iterators that lock removal while they live. An element can leave a list during an iteration only
// through the one live iterator, so no walk ever stands on a freed node.
#pragma once

#include <cstdint>

// The base of everything kept in the editor's lists (controls, forms, sectors, undo records,
// history entries).
class list_element {
public:
    virtual ~list_element() = default;
};

class de_list {
public:
    struct node {
        list_element* element;
        node* next;
    };

    explicit de_list(bool owning) : owning_(owning) {}
    ~de_list() { clear(); }
    de_list(const de_list&) = delete;
    de_list& operator=(const de_list&) = delete;

    // Frees every node, and deletes the elements too when the list owns them.
    void clear();
    void append(list_element* element);
    // Unlinks the first node that holds the element and answers it (not deleted); none, and the
    // list unchanged, while an iterator is alive or when the element is not in the list.
    list_element* remove(list_element* element);
    // Unlinks the node when exactly expectedLocks iterators are alive; false otherwise.
    bool unlink(node* n, int32_t expectedLocks);

    bool empty() const { return first_ == nullptr; }
    bool owning() const { return owning_; }
    int32_t locks() const { return locks_; }
    node* first() const { return first_; }
    node* last() const { return last_; }
    // The element count, by walking.
    uint64_t size() const;

private:
    friend class de_list_iterator;
    node* first_ = nullptr;
    node* last_ = nullptr;
    bool owning_;
    int32_t locks_ = 0;
};

class de_list_iterator {
public:
    explicit de_list_iterator(de_list& list);
    ~de_list_iterator();
    de_list_iterator(const de_list_iterator&) = delete;
    de_list_iterator& operator=(const de_list_iterator&) = delete;

    bool valid() const { return current_ != nullptr; }
    list_element* current() const { return current_ ? current_->element : nullptr; }
    // To the successor; after removeCurrent, to the removed node's successor.
    void next();
    // Unlinks the current node (only while this is the one live iterator) and answers its element,
    // which the caller now holds; none when refused.
    list_element* removeCurrent();

private:
    de_list& list_;
    de_list::node* current_;
    de_list::node* saved_ = nullptr;
    bool removed_ = false;
};
