// The object model: dispatch tables merged from message maps, the class registry, and objects
// that disappear while a message to them is being handled.
#include "toolkit/FXObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Which handler ran last, as a number per handler.
int last_handler = 0;

// A base with handlers over ranges; derived classes cover parts of them.
class TestBase : public FXObject {
    FXDECLARE(TestBase)
public:
    long onA(FXObject*, FXSelector, void*) { return last_handler = 1; }
    long onB(FXObject*, FXSelector, void*) { return last_handler = 2; }
    // Named in the base's map; derived classes override it.
    virtual long onVirtual(FXObject*, FXSelector, void*) { return last_handler = 3; }
};

class TestDerived : public TestBase {
    FXDECLARE(TestDerived)
public:
    long onC(FXObject*, FXSelector, void*) { return last_handler = 4; }
    long onD(FXObject*, FXSelector, void*) { return last_handler = 5; }
    long onVirtual(FXObject*, FXSelector, void*) override { return last_handler = 6; }
};

// Overrides onDefault to see what nobody handles.
class TestForwarder : public TestDerived {
    FXDECLARE(TestForwarder)
public:
    long onDefault(FXObject*, FXSelector sel, void*) override {
        missed.push_back(sel);
        return last_handler = 7;
    }
    std::vector<FXSelector> missed;
};

// Handlers that delete objects while a message is being handled.
class TestSelfDeleting : public FXObject {
    FXDECLARE(TestSelfDeleting)
public:
    long onClose(FXObject*, FXSelector, void*) {
        delete this;
        return 1;
    }
    // Deletes the object the data points at (another object, or the receiver through a sender).
    long onDeleteOther(FXObject*, FXSelector, void* data) {
        delete static_cast<FXObject*>(data);
        return 1;
    }
    long onDefault(FXObject*, FXSelector, void*) override {
        delete this;
        return 9;
    }
};

FXDEFMAP(TestBase)
TestBaseMap[] = {
    FXMAPFUNCS(SEL_COMMAND, 1, 10, TestBase::onA),   FXMAPFUNCS(SEL_COMMAND, 20, 30, TestBase::onB),
    FXMAPFUNC(SEL_COMMAND, 40, TestBase::onVirtual), FXMAPFUNCS(SEL_UPDATE, 1, 5, TestBase::onA),
    FXMAPFUNCS(SEL_UPDATE, 6, 10, TestBase::onB),    FXMAPFUNCS(SEL_CHANGED, 100, 200, TestBase::onA),
};
FXIMPLEMENT(TestBase, FXObject, TestBaseMap, ARRAYNUMBER(TestBaseMap))

FXDEFMAP(TestDerived)
TestDerivedMap[] = {
    // Inside an inherited range: both ends survive.
    FXMAPFUNCS(SEL_COMMAND, 5, 7, TestDerived::onC),
    // Exactly an inherited range: replaces its handler.
    FXMAPFUNCS(SEL_COMMAND, 20, 30, TestDerived::onD),
    // Over two inherited ranges: removes them both.
    FXMAPFUNCS(SEL_UPDATE, 0, 12, TestDerived::onC),
    // Over the start of one range, then a later entry of the same map over part of it.
    FXMAPFUNCS(SEL_CHANGED, 50, 150, TestDerived::onC),
    FXMAPFUNCS(SEL_CHANGED, 140, 160, TestDerived::onD),
};
FXIMPLEMENT(TestDerived, TestBase, TestDerivedMap, ARRAYNUMBER(TestDerivedMap))

FXIMPLEMENT(TestForwarder, TestDerived, nullptr, 0)

FXDEFMAP(TestSelfDeleting)
TestSelfDeletingMap[] = {
    FXMAPFUNC(SEL_CLOSE, 0, TestSelfDeleting::onClose),
    FXMAPFUNC(SEL_DELETE, 0, TestSelfDeleting::onDeleteOther),
};
FXIMPLEMENT(TestSelfDeleting, FXObject, TestSelfDeletingMap, ARRAYNUMBER(TestSelfDeletingMap))

struct expected_range {
    FXuint type, first_id, last_id;
    FXHandler handler;
};

void expect_ranges(FXMetaClass& record, FXuint type, const std::vector<expected_range>& expected) {
    std::vector<FXMetaClass::Range> of_type;
    for (const auto& r : record.dispatchRanges())
        if (FXSELTYPE(r.first) == type) of_type.push_back(r);
    ASSERT_EQ(of_type.size(), expected.size()) << record.getClassName() << " type " << type;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(of_type[i].first, FXSEL(expected[i].type, expected[i].first_id));
        EXPECT_EQ(of_type[i].last, FXSEL(expected[i].type, expected[i].last_id));
        EXPECT_TRUE(of_type[i].handler == expected[i].handler);
    }
}

FXHandler h(long (TestBase::*f)(FXObject*, FXSelector, void*)) {
    return static_cast<FXHandler>(f);
}
FXHandler h(long (TestDerived::*f)(FXObject*, FXSelector, void*)) {
    return static_cast<FXHandler>(f);
}

} // namespace

TEST(FXMessageMap, DerivedRangesSplitAndReplaceInheritedOnes) {
    expect_ranges(TestDerived::metaClass, SEL_COMMAND,
                  {{SEL_COMMAND, 1, 4, h(&TestBase::onA)},
                   {SEL_COMMAND, 5, 7, h(&TestDerived::onC)},
                   {SEL_COMMAND, 8, 10, h(&TestBase::onA)},
                   {SEL_COMMAND, 20, 30, h(&TestDerived::onD)},
                   {SEL_COMMAND, 40, 40, h(&TestBase::onVirtual)}});
    expect_ranges(TestDerived::metaClass, SEL_UPDATE, {{SEL_UPDATE, 0, 12, h(&TestDerived::onC)}});
    expect_ranges(TestDerived::metaClass, SEL_CHANGED,
                  {{SEL_CHANGED, 50, 139, h(&TestDerived::onC)},
                   {SEL_CHANGED, 140, 160, h(&TestDerived::onD)},
                   {SEL_CHANGED, 161, 200, h(&TestBase::onA)}});
    // The base's own table is unchanged by its derived class.
    expect_ranges(TestBase::metaClass, SEL_UPDATE,
                  {{SEL_UPDATE, 1, 5, h(&TestBase::onA)}, {SEL_UPDATE, 6, 10, h(&TestBase::onB)}});
    // A class without a map of its own inherits the whole table.
    EXPECT_EQ(TestForwarder::metaClass.dispatchRanges().size(),
              TestDerived::metaClass.dispatchRanges().size());
}

TEST(FXMessageMap, MessagesReachTheirHandlers) {
    struct message_case {
        FXuint type, id;
        long base_result, derived_result;
    };
    // 0 stands for "onDefault", which answers 0.
    const message_case cases[] = {
        {SEL_COMMAND, 1, 1, 1},   {SEL_COMMAND, 4, 1, 1},   {SEL_COMMAND, 5, 1, 4},
        {SEL_COMMAND, 7, 1, 4},   {SEL_COMMAND, 8, 1, 1},   {SEL_COMMAND, 10, 1, 1},
        {SEL_COMMAND, 11, 0, 0},  {SEL_COMMAND, 15, 0, 0},  {SEL_COMMAND, 20, 2, 5},
        {SEL_COMMAND, 30, 2, 5},  {SEL_COMMAND, 31, 0, 0},  {SEL_COMMAND, 0, 0, 0},
        {SEL_COMMAND, 40, 3, 6},  {SEL_COMMAND, 41, 0, 0},  {SEL_COMMAND, 0xFFFF, 0, 0},
        {SEL_UPDATE, 0, 0, 4},    {SEL_UPDATE, 12, 0, 4},   {SEL_UPDATE, 13, 0, 0},
        {SEL_CHANGED, 99, 0, 4},  {SEL_CHANGED, 145, 1, 5}, {SEL_CHANGED, 161, 1, 1},
        {SEL_CHANGED, 201, 0, 0}, {SEL_KEYPRESS, 1, 0, 0},  {SEL_UNCHECK_RADIO, 0xFFFF, 0, 0},
    };
    TestBase base;
    TestDerived derived;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " id " << c.id);
        last_handler = 0;
        EXPECT_EQ(base.handle(nullptr, FXSEL(c.type, c.id), nullptr), c.base_result);
        last_handler = 0;
        EXPECT_EQ(derived.handle(nullptr, FXSEL(c.type, c.id), nullptr), c.derived_result);
    }
}

TEST(FXMessageMap, VirtualHandlersRunTheReceiversOverride) {
    TestDerived derived;
    TestBase* as_base = &derived;
    // Through the base's record too: the handler is looked up in the receiver at call time.
    EXPECT_EQ(TestBase::metaClass.dispatch(as_base, nullptr, FXSEL(SEL_COMMAND, 40), nullptr), 6);
}

TEST(FXMessageMap, AMissReachesAnOverriddenOnDefault) {
    TestForwarder forwarder;
    EXPECT_EQ(forwarder.handle(nullptr, FXSEL(SEL_COMMAND, 15), nullptr), 7);
    EXPECT_EQ(forwarder.handle(nullptr, FXSEL(SEL_COMMAND, 5), nullptr), 4);
    ASSERT_EQ(forwarder.missed.size(), 1u);
    EXPECT_EQ(forwarder.missed[0], FXSEL(SEL_COMMAND, 15));
}

TEST(FXMessageMap, PlainObjectsHandleNothing) {
    FXObject object;
    EXPECT_EQ(object.handle(nullptr, FXSEL(SEL_COMMAND, 1), nullptr), 0);
    EXPECT_STREQ(object.getClassName(), "FXObject");
}

TEST(FXMetaClassTest, RecordsKnowTheirClasses) {
    EXPECT_STREQ(TestDerived::metaClass.getClassName(), "TestDerived");
    EXPECT_EQ(FXObject::metaClass.getClassNameLength(), 9u);
    EXPECT_EQ(FXObject::metaClass.getBaseClass(), nullptr);
    EXPECT_EQ(TestDerived::metaClass.getBaseClass(), &TestBase::metaClass);
    EXPECT_TRUE(TestDerived::metaClass.isSubClassOf(&TestDerived::metaClass));
    EXPECT_TRUE(TestDerived::metaClass.isSubClassOf(&FXObject::metaClass));
    EXPECT_FALSE(TestBase::metaClass.isSubClassOf(&TestDerived::metaClass));

    TestForwarder forwarder;
    EXPECT_STREQ(forwarder.getClassName(), "TestForwarder");
    EXPECT_EQ(forwarder.getMetaClass(), &TestForwarder::metaClass);
    EXPECT_TRUE(forwarder.isMemberOf(&FXObject::metaClass));
    EXPECT_TRUE(forwarder.isMemberOf(&TestBase::metaClass));
    FXObject plain;
    EXPECT_TRUE(plain.isMemberOf(&FXObject::metaClass));
    EXPECT_FALSE(plain.isMemberOf(&TestBase::metaClass));
}

TEST(FXMetaClassTest, ClassesAreMadeByName) {
    const FXMetaClass* record = FXMetaClass::getMetaClassFromName("TestDerived");
    ASSERT_EQ(record, &TestDerived::metaClass);
    std::unique_ptr<FXObject> made(record->makeInstance());
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->getClassName(), "TestDerived");
    EXPECT_EQ(FXMetaClass::getMetaClassFromName("FXObject"), &FXObject::metaClass);
    EXPECT_EQ(FXMetaClass::getMetaClassFromName("NoSuchClass"), nullptr);
    EXPECT_EQ(FXMetaClass::getMetaClassFromName("testderived"), nullptr);
    EXPECT_EQ(FXMetaClass::getMetaClassFromName(""), nullptr);
}

namespace {

// The ELF symbol hash, written out again from its definition.
uint32_t elf_hash(const std::string& name) {
    uint32_t h = 0;
    for (char c : name) {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(c)));
        uint32_t g = h & 0xF0000000u;
        if (g != 0) h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

} // namespace

TEST(FXMetaClassTest, HashesNamesWithTheElfHash) {
    for (std::string name : {"", "A", "FXObject", "FXTopWindow", "FXQWizardDialogWithAVeryLongName",
                             "\xC3\xA9t\xC3\xA9", "\xFF\x80~"})
        EXPECT_EQ(FXMetaClass::hashClassName(name.c_str()), elf_hash(name)) << name;
    EXPECT_EQ(FXMetaClass::hashClassName("A"), 65u);
}

TEST(FXClassRegistryTest, GrowsAtEightyPercentAndFindsEveryRecord) {
    // Records made here are entered only into this registry, never the process's.
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("Class" + std::to_string(i * 7919));
    std::vector<std::unique_ptr<FXMetaClass>> records;
    for (const auto& name : names)
        records.push_back(
            std::make_unique<FXMetaClass>(name.c_str(), nullptr, &FXObject::metaClass, nullptr, 0));

    FXClassRegistry registry;
    EXPECT_EQ(registry.slotCount(), 0u);
    EXPECT_EQ(registry.find("Class0"), nullptr);
    // Where the table doubles: at the 7th, 13th, 26th, 52nd, 103rd and 205th record.
    const std::vector<std::pair<FXuint, FXuint>> growth = {
        {1, 8},   {6, 8},    {7, 16},    {12, 16},   {13, 32},   {25, 32},   {26, 64},
        {51, 64}, {52, 128}, {102, 128}, {103, 256}, {204, 256}, {205, 512}, {300, 512}};
    size_t next = 0;
    for (const auto& [count, slots] : growth) {
        while (next < count)
            registry.insert(records[next++].get());
        EXPECT_EQ(registry.recordCount(), count);
        EXPECT_EQ(registry.slotCount(), slots) << "after " << count << " records";
        for (size_t i = 0; i < next; ++i)
            ASSERT_EQ(registry.find(names[i].c_str()), records[i].get()) << names[i];
        EXPECT_EQ(registry.find("Unregistered"), nullptr);
    }
    EXPECT_EQ(registry.records().size(), 300u);
}

TEST(FXClassRegistryTest, TheProcessRegistryHoldsEveryDeclaredClass) {
    std::vector<std::string> names;
    for (const FXMetaClass* record : FXClassRegistry::process().records())
        names.push_back(record->getClassName());
    for (const char* wanted : {"FXObject", "TestBase", "TestDerived", "TestForwarder", "TestSelfDeleting"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
}

// Run under the address sanitizer, these show that dispatch reads nothing of an object after its
// handler has deleted it.
TEST(FXObjectLiveness, AHandlerMayDeleteItsOwnObject) {
    auto* object = new TestSelfDeleting;
    FXLiveRef<TestSelfDeleting> ref(object);
    EXPECT_TRUE(ref);
    EXPECT_EQ(object->handle(nullptr, FXSEL(SEL_CLOSE, 0), nullptr), 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(FXObjectLiveness, OnDefaultMayDeleteItsOwnObject) {
    auto* object = new TestSelfDeleting;
    FXLiveRef<FXObject> ref(object);
    EXPECT_EQ(object->handle(nullptr, FXSEL(SEL_COMMAND, 3), nullptr), 9);
    EXPECT_FALSE(ref);
}

TEST(FXObjectLiveness, AnObjectDeletedWhileItsMessageRunsIsSeenAsGone) {
    // The receiver's handler deletes the sender, which is still inside its own handle call in a
    // real program; the sender can tell afterwards.
    auto* sender = new TestSelfDeleting;
    TestSelfDeleting receiver;
    FXLiveRef<FXObject> sender_ref(sender);
    EXPECT_EQ(receiver.handle(sender, FXSEL(SEL_DELETE, 0), sender), 1);
    EXPECT_FALSE(FXObject::isAlive(sender));
    EXPECT_FALSE(sender_ref);
    EXPECT_TRUE(FXObject::isAlive(&receiver));
}

TEST(FXObjectLiveness, ANewObjectAtAReusedAddressIsNotTheOldOne) {
    FXLiveRef<FXObject> ref;
    EXPECT_FALSE(ref);
    alignas(FXObject) unsigned char storage[sizeof(FXObject)];
    auto* first = new (storage) FXObject;
    ref = FXLiveRef<FXObject>(first);
    FXulong first_serial = first->getSerial();
    EXPECT_TRUE(ref);
    first->~FXObject();
    auto* second = new (storage) FXObject;
    EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_NE(second->getSerial(), first_serial);
    EXPECT_TRUE(FXObject::isAlive(second));
    EXPECT_FALSE(ref);
    second->~FXObject();
    EXPECT_FALSE(FXObject::isAlive(second));
    EXPECT_FALSE(FXObject::isAlive(nullptr));
}

TEST(FXObjectLiveness, CopiesAreObjectsOfTheirOwn) {
    TestBase original;
    TestBase copy(original);
    EXPECT_NE(copy.getSerial(), original.getSerial());
    EXPECT_TRUE(FXObject::isAlive(&copy, copy.getSerial()));
}

namespace {

// A class that cannot be made by name, with one handler for every id of a type.
class TestAbstract : public FXObject {
    FXDECLARE_ABSTRACT(TestAbstract)
public:
    long onAnyChore(FXObject*, FXSelector sel, void*) { return long(FXSELID(sel)) + 1; }
};

FXDEFMAP(TestAbstract) TestAbstractMap[] = {
    FXMAPTYPE(SEL_CHORE, TestAbstract::onAnyChore),
};
FXIMPLEMENT_ABSTRACT(TestAbstract, FXObject, TestAbstractMap, ARRAYNUMBER(TestAbstractMap))

} // namespace

TEST(FXMetaClassTest, AbstractClassesRegisterWithoutAFactory) {
    const FXMetaClass* record = FXMetaClass::getMetaClassFromName("TestAbstract");
    ASSERT_EQ(record, &TestAbstract::metaClass);
    EXPECT_EQ(record->makeInstance(), nullptr);
    TestAbstract object;
    EXPECT_EQ(object.handle(nullptr, FXSEL(SEL_CHORE, 0), nullptr), 1);
    EXPECT_EQ(object.handle(nullptr, FXSEL(SEL_CHORE, 0xFFFF), nullptr), 0x10000);
    EXPECT_EQ(object.handle(nullptr, FXSEL(SEL_SIGNAL, 0xFFFF), nullptr), 0);
    EXPECT_EQ(object.handle(nullptr, FXSEL(SEL_FOCUS_SELF, 0), nullptr), 0);
}
