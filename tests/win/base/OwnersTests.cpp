// The handle owner template: every alias holds, closes, gives up and hands out its slot the same
// way; only the empty value and the closing call differ.
#include <gtest/gtest.h>
#include <vector>
#include "Owners.h"

namespace {

// A closer that records what it was asked to close, for a handle kind of the tests' own.
std::vector<int*> Closed;
void RecordClose(int* h) { Closed.push_back(h); }
// A function rather than a constant, because a pointer made from an integer by reinterpret_cast is
// no constant expression and could not be a template argument itself.
int* MinusOne() { return reinterpret_cast<int*>(-1); }
using TNullOwner = THandleOwner<int*, RecordClose>;
using TMinusOneOwner = THandleOwner<int*, RecordClose, MinusOne>;

// Only their addresses are used, as two distinct handles; the values are not read.
int A = 0, B = 0;

// Closed is shared by the whole program, so it is emptied before each test.
class OwnersTest : public testing::Test {
protected:
    void SetUp() override { Closed.clear(); }
};

// True while h is an open kernel handle of this process.
bool IsOpen(HANDLE h) {
    // GetHandleInformation fails for a value that is not an open handle, and that failure is the
    // answer wanted here. The flags themselves are ignored.
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

}  // namespace

TEST_F(OwnersTest, DestructorClosesWhatIsHeldAndNothingWhenEmpty) {
    { TNullOwner held(&A); }
    { TNullOwner empty; }
    { TMinusOneOwner empty; }
    { TMinusOneOwner nullIsAHandleHere(nullptr); }
    // Four owners, two closings: &A from the first and nullptr from the last, since null is a real
    // handle when the empty value is -1. The two empty owners add nothing.
    EXPECT_EQ(Closed, (std::vector<int*>{&A, nullptr}));
}

TEST_F(OwnersTest, EmptyValueIsWhatTheKindSays) {
    EXPECT_EQ(TNullOwner().Get(), nullptr);
    EXPECT_EQ(TMinusOneOwner().Get(), MinusOne());
    EXPECT_FALSE(TNullOwner());
    EXPECT_FALSE(TMinusOneOwner());
    // Null counts as held here, while the same value means empty for TNullOwner.
    EXPECT_TRUE(TMinusOneOwner(nullptr));
    EXPECT_EQ(TUniqueHandle().Get(), nullptr);
    EXPECT_EQ(TFileHandle().Get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(TRegKey().Get(), nullptr);
    EXPECT_EQ(TIconHandle().Get(), nullptr);
    EXPECT_EQ(TBitmap().Get(), nullptr);
}

TEST_F(OwnersTest, ResetClosesTheOldHandleOnceAndKeepsTheNew) {
    TNullOwner o(&A);
    o.Reset(&B);
    EXPECT_EQ(Closed, (std::vector<int*>{&A}));
    EXPECT_EQ(o.Get(), &B);
    o.Reset(&B);  // the same handle again: nothing to close
    EXPECT_EQ(Closed.size(), 1u);
    o.Reset();
    EXPECT_EQ(Closed, (std::vector<int*>{&A, &B}));
    EXPECT_FALSE(o);
}

TEST_F(OwnersTest, ReleaseGivesTheHandleUpUnclosed) {
    TMinusOneOwner o(&A);
    EXPECT_EQ(o.Release(), &A);
    // Release leaves the kind's own empty value behind, here -1 and not null, so the destructor
    // finds nothing to close.
    EXPECT_EQ(o.Get(), MinusOne());
    EXPECT_TRUE(Closed.empty());
}

// Put closes &A at once and hands out the emptied slot. A call that fails without writing would so
// leave the owner empty instead of holding a closed handle.
TEST_F(OwnersTest, PutClosesFirstAndTakesWhatTheCallWrites) {
    TNullOwner o(&A);
    int** slot = o.Put();
    EXPECT_EQ(Closed, (std::vector<int*>{&A}));
    EXPECT_EQ(*slot, nullptr);
    *slot = &B;
    EXPECT_EQ(o.Get(), &B);
}

// &A passes from one owner to the next without being closed. Only &B, which the target held before
// the assignment, is recorded, and moving an owner onto itself neither closes nor loses its
// handle.
TEST_F(OwnersTest, MoveHandsTheHandleOverAndClosesTheTargetsOld) {
    TNullOwner from(&A);
    TNullOwner to(std::move(from));
    EXPECT_FALSE(from);
    EXPECT_EQ(to.Get(), &A);
    TNullOwner other(&B);
    other = std::move(to);
    EXPECT_EQ(Closed, (std::vector<int*>{&B}));
    EXPECT_EQ(other.Get(), &A);
    other = std::move(other);
    EXPECT_EQ(other.Get(), &A);
    EXPECT_EQ(Closed.size(), 1u);
}

TEST_F(OwnersTest, KernelHandleIsClosedByItsOwner) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr) << GetLastError();
    {
        TUniqueHandle owner(event);
        EXPECT_TRUE(IsOpen(event));
    }
    // Must follow the scope directly: a kernel object created in between could be given the same
    // handle value and look like the old one.
    EXPECT_FALSE(IsOpen(event));
}

TEST_F(OwnersTest, ReleasedKernelHandleStaysOpen) {
    TUniqueHandle owner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(owner) << GetLastError();
    const HANDLE kept = owner.Release();
    EXPECT_TRUE(IsOpen(kept));
    // The owner has given the handle up, so the test has to close it itself.
    EXPECT_TRUE(CloseHandle(kept));
}

TEST_F(OwnersTest, BstrCopiesItsTextAndFreesIt) {
    const wchar_t text[] = L"Весы";
    TBstr b(text);
    ASSERT_TRUE(b);
    EXPECT_NE(b.Get(), text);
    // The length counts characters, not bytes: 4 for this word, although it takes 8 bytes.
    EXPECT_EQ(b.Length(), 4u);
    EXPECT_EQ(std::wstring(b.Get()), text);
    // After Release the string belongs to the test, which frees it below.
    BSTR given = b.Release();
    EXPECT_FALSE(b);
    SysFreeString(given);
}
