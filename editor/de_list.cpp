/*
 * Keeps the nodes between a first and a last pointer and counts the live iterators. Appending is
 * possible during a walk, but unlinking a node checks the count: remove wants none, an iterator's
 * removeCurrent exactly one.
 */
#include "editor/de_list.h"

void de_list::clear() {
    node* n = first_;
    first_ = last_ = nullptr;
    while (n) {
        node* next = n->next;
        if (owning_) delete n->element;
        delete n;
        n = next;
    }
}

void de_list::append(list_element* element) {
    node* n = new node{element, nullptr};
    if (last_) last_->next = n;
    else first_ = n;
    last_ = n;
}

uint64_t de_list::size() const {
    uint64_t count = 0;
    for (node* n = first_; n; n = n->next) ++count;
    return count;
}

bool de_list::unlink(node* target, int32_t expectedLocks) {
    if (locks_ != expectedLocks || !target) return false;
    node* previous = nullptr;
    // Nodes have no back link, so the walk carries the previous one; it is null for the first
    // node, and then first_ itself is moved on.
    for (node* n = first_; n; previous = n, n = n->next) {
        if (n != target) continue;
        (previous ? previous->next : first_) = n->next;
        if (last_ == n) last_ = previous;
        delete n;
        return true;
    }
    return false;
}

list_element* de_list::remove(list_element* element) {
    if (locks_ != 0) return nullptr;
    for (node* n = first_; n; n = n->next)
        if (n->element == element) return unlink(n, 0) ? element : nullptr;
    return nullptr;
}

de_list_iterator::de_list_iterator(de_list& list) : list_(list), current_(list.first_) {
    ++list_.locks_;
}

de_list_iterator::~de_list_iterator() {
    --list_.locks_;
}

void de_list_iterator::next() {
    // After a removal current_ is null and valid() false until next() is called, so a loop must
    // call next() before it tests valid() again.
    if (removed_) {
        current_ = saved_;
        removed_ = false;
        return;
    }
    if (current_) current_ = current_->next;
}

list_element* de_list_iterator::removeCurrent() {
    if (!current_ || removed_) return nullptr;
    list_element* element = current_->element;
    de_list::node* successor = current_->next;
    if (!list_.unlink(current_, 1)) return nullptr;
    // The node is gone; the walk goes on from its successor.
    saved_ = successor;
    removed_ = true;
    current_ = nullptr;
    return element;
}
