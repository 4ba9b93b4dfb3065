// The toolkit's object model: every GUI class derives from FXObject, has a class record
// (FXMetaClass) registered by name, and receives every message through handle(), which routes it
// by the class's message map to a handler or, when no entry covers it, to onDefault().
//
// Declaring a class:
//
//     class FXButtonish : public FXObject {
//         FXDECLARE(FXButtonish)
//     public:
//         long onCmdPress(FXObject* sender, FXSelector sel, void* data);
//     };
//
//     FXDEFMAP(FXButtonish) FXButtonishMap[] = {
//         FXMAPFUNC(SEL_COMMAND, 1, FXButtonish::onCmdPress),
//     };
//     FXIMPLEMENT(FXButtonish, FXObject, FXButtonishMap, ARRAYNUMBER(FXButtonishMap))
//
// Objects are handed around by raw pointer, and a handler may delete the object it runs on (a
// dialog closing itself). Code that goes on after sending a message therefore never touches the
// receiver again unless FXObject::isAlive or an FXLiveRef says it still exists.
#pragma once

#include "toolkit/fxdefs.h"

#include <cstddef>
#include <map>
#include <vector>

class FXObject;
class FXStream;

// A handler: a member function of the receiving class; non-zero means handled. A handler that is
// a virtual operation runs the receiver's own override.
using FXHandler = long (FXObject::*)(FXObject* sender, FXSelector sel, void* data);

// One row of a message map: every selector from first to last inclusive goes to the handler.
struct FXMapEntry {
    FXSelector first;
    FXSelector last;
    FXHandler handler;
};

// The class record: name, factory, base class and message map of one class.
class FXMetaClass {
public:
    using Factory = FXObject* (*)();

    // One contiguous range of selectors of the built dispatch table.
    struct Range {
        FXSelector first;
        FXSelector last;
        FXHandler handler;
    };

    constexpr FXMetaClass(const char* name, Factory factory, const FXMetaClass* base, const FXMapEntry* map,
                          FXuint entries)
        : name_(name), name_length_(length_with_nul(name)), factory_(factory), base_(base), map_(map),
          entries_(map ? entries : 0) {}
    ~FXMetaClass();
    FXMetaClass(const FXMetaClass&) = delete;
    FXMetaClass& operator=(const FXMetaClass&) = delete;

    const char* getClassName() const { return name_; }
    // Length of the name including its NUL.
    FXuint getClassNameLength() const { return name_length_; }
    const FXMetaClass* getBaseClass() const { return base_; }
    // True when other is this record or one of its bases.
    FXbool isSubClassOf(const FXMetaClass* other) const;
    // A new default-constructed object of the class; null for a class without a factory.
    FXObject* makeInstance() const;

    // The ELF symbol hash of a class name (bytes taken as signed).
    static FXuint hashClassName(const char* name);
    // Enters a record into the process-wide registry; the declaration macros do this before main.
    static void registerClass(const FXMetaClass* record);
    // The registered record of exactly that name, or null.
    static const FXMetaClass* getMetaClassFromName(const char* name);

    // Routes a message to the receiver's handler for it, or to its onDefault. Nothing of the
    // receiver is read after the handler is called, so a handler may delete its own object.
    long dispatch(FXObject* receiver, FXObject* sender, FXSelector sel, void* data);
    // Merges the base classes' tables with this class's own map (done by the first dispatch).
    void buildMessageMap();
    // The built table in selector order (built first when needed).
    std::vector<Range> dispatchRanges();

private:
    static constexpr FXuint length_with_nul(const char* name) {
        FXuint n = 0;
        while (name && name[n])
            ++n;
        return n + 1;
    }

    const char* name_;
    FXuint name_length_;
    Factory factory_;
    const FXMetaClass* base_;
    const FXMapEntry* map_;
    FXuint entries_;
    bool built_ = false;
    // Keyed by each range's last selector; the ranges never overlap. Made on first use.
    std::map<FXSelector, Range>* table_ = nullptr;
};

// An open-addressing table of class records by name. The toolkit keeps one for the process;
// tests make their own to watch it grow.
class FXClassRegistry {
public:
    void insert(const FXMetaClass* record);
    const FXMetaClass* find(const char* name) const;
    FXuint slotCount() const { return FXuint(slots_.size()); }
    FXuint recordCount() const { return count_; }
    // Every record, in slot order.
    std::vector<const FXMetaClass*> records() const;

    // The process-wide registry.
    static FXClassRegistry& process();

private:
    static void place(std::vector<const FXMetaClass*>& slots, const FXMetaClass* record);

    std::vector<const FXMetaClass*> slots_;
    FXuint count_ = 0;
};

class FXObject {
public:
    FXObject();
    FXObject(const FXObject&);
    FXObject& operator=(const FXObject&) { return *this; }
    virtual ~FXObject();

    virtual long handle(FXObject* sender, FXSelector sel, void* data);
    virtual const FXMetaClass* getMetaClass() const { return &metaClass; }
    // Every message no map entry covers; 0 means not handled.
    virtual long onDefault(FXObject* sender, FXSelector sel, void* data);
    virtual void save(FXStream& store) const;
    virtual void load(FXStream& store);

    const char* getClassName() const { return getMetaClass()->getClassName(); }
    // True when the object's class is the given class or derives from it.
    FXbool isMemberOf(const FXMetaClass* record) const;

    // A number no other object of this run has had, also after this one is destroyed and its
    // memory reused.
    FXulong getSerial() const { return serial_; }
    // True while the object at that address has not been destroyed. The serial form also tells
    // a new object at a reused address from the one that was there.
    static FXbool isAlive(const FXObject* object);
    static FXbool isAlive(const FXObject* object, FXulong serial);

    static FXObject* manufacture();
    static FXMetaClass metaClass;

private:
    FXulong serial_;
};

// A pointer that answers null once its object is destroyed.
template <typename T> class FXLiveRef {
public:
    FXLiveRef() = default;
    FXLiveRef(T* object) : object_(object), serial_(object ? object->getSerial() : 0) {}
    T* get() const { return FXObject::isAlive(object_, serial_) ? object_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* object_ = nullptr;
    FXulong serial_ = 0;
};

#define ARRAYNUMBER(array) (sizeof(array) / sizeof((array)[0]))

#define FXMAPFUNC(type, id, func)                                                                            \
    { FXSEL(type, id), FXSEL(type, id), static_cast<FXHandler>(&func) }
#define FXMAPFUNCS(type, idlo, idhi, func)                                                                   \
    { FXSEL(type, idlo), FXSEL(type, idhi), static_cast<FXHandler>(&func) }
#define FXMAPTYPE(type, func)                                                                                \
    { FXSEL(type, 0), FXSEL(type, 0xFFFF), static_cast<FXHandler>(&func) }
#define FXDEFMAP(classname) static const FXMapEntry

// In the class body: the record, the factory, handle and getMetaClass. Leaves the access private.
#define FXDECLARE(classname)                                                                                 \
public:                                                                                                      \
    static FXMetaClass metaClass;                                                                            \
    static FXObject* manufacture();                                                                          \
    long handle(FXObject* sender, FXSelector sel, void* data) override;                                      \
    const FXMetaClass* getMetaClass() const override {                                                       \
        return &metaClass;                                                                                   \
    }                                                                                                        \
                                                                                                             \
private:

// For classes that cannot be made by name (no factory).
#define FXDECLARE_ABSTRACT(classname)                                                                        \
public:                                                                                                      \
    static FXMetaClass metaClass;                                                                            \
    long handle(FXObject* sender, FXSelector sel, void* data) override;                                      \
    const FXMetaClass* getMetaClass() const override {                                                       \
        return &metaClass;                                                                                   \
    }                                                                                                        \
                                                                                                             \
private:

// Helper of the two implementation macros: the record, handle and the registration before main.
#define FXIMPLEMENT_RECORD(classname, baseclassname, factory, mapping, entries)                              \
    constinit FXMetaClass classname::metaClass(#classname, factory, &baseclassname::metaClass, mapping,      \
                                               FXuint(entries));                                             \
    long classname::handle(FXObject* sender, FXSelector sel, void* data) {                                   \
        return metaClass.dispatch(this, sender, sel, data);                                                  \
    }                                                                                                        \
    namespace {                                                                                              \
    [[maybe_unused]] const bool classname##_registered =                                                     \
        (FXMetaClass::registerClass(&classname::metaClass), true);                                           \
    }

// At namespace scope in the class's source file.
#define FXIMPLEMENT(classname, baseclassname, mapping, entries)                                              \
    FXObject* classname::manufacture() {                                                                     \
        return new classname;                                                                                \
    }                                                                                                        \
    FXIMPLEMENT_RECORD(classname, baseclassname, &classname::manufacture, mapping, entries)

#define FXIMPLEMENT_ABSTRACT(classname, baseclassname, mapping, entries)                                     \
    FXIMPLEMENT_RECORD(classname, baseclassname, nullptr, mapping, entries)
