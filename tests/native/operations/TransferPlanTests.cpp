// A goods transfer's plan (what the exchange thread runs) and its progress (what the main thread
// makes of the reported steps), run against each other the way the two threads use them.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "CommandTable.h"
#include "TransferPlan.h"
#include "TransferProgress.h"

namespace {

// "goods/sub" for each exchange the plan runs, in order.
std::vector<std::string> Walk(TTransferPlan plan, std::vector<TChainStep>* steps = nullptr) {
    std::vector<std::string> seen;
    TExchangeRequest request = plan.First();
    TRecordBytes record = plan.FirstRecord();
    for (;;) {
        seen.push_back(std::to_string(request.GoodsNumber) + "/" + std::to_string(request.SubCode));
        TChainStep step;
        step.Request = request;
        step.Received = record;  // a send's record stands in for what a receive would bring
        const bool goesOn = plan.Next(request, record, step.EntryEnded);
        if (steps) steps->push_back(step);
        if (!goesOn) return seen;
    }
}

TEST(TransferPlan, ReceiveRunsEachEntrysPartsInOrder_AndSendSkipsTheTotal) {
    const std::vector<std::string> receive = Walk(TTransferPlan::Receive(3, partMain | partLines | partTotal, 2, 7, 2));
    EXPECT_EQ(receive, (std::vector<std::string>{"7/33", "7/1", "7/2", "7/32", "8/33", "8/1", "8/2", "8/32"}));

    TGoodsList list;
    for (uint16_t number : {40, 41}) {
        auto entry = std::make_unique<TGoodsRec>();
        entry->Number = number;
        entry->Lines = {"first"};
        list.push_back(std::move(entry));
    }
    const std::vector<std::string> send = Walk(TTransferPlan::Send(3, partMain | partLines | partTotal, 2, list));
    EXPECT_EQ(send, (std::vector<std::string>{"40/33", "40/1", "40/2", "41/33", "41/1", "41/2"}));
    EXPECT_EQ(TTransferPlan::Receive(3, partLines, 2, 1, 1).First().ScaleNumber, 3);
    EXPECT_EQ(TTransferPlan::Receive(3, partLines, 2, 1, 1).First().Command, cmdReadGoods);
}

TEST(TransferPlan, SendCopiesTheEntriesWhenItIsMade_LinesZeroFilledToTheirWidth) {
    TGoodsList list;
    auto entry = std::make_unique<TGoodsRec>();
    entry->Number = 5;
    entry->Main.Kind = 2;
    entry->Lines = {std::string("ab\0cd", 5)};
    list.push_back(std::move(entry));
    TTransferPlan plan = TTransferPlan::Send(1, partMain | partLines, 2, list);
    list[0]->Main.Kind = 9;  // the script's list changes after the start: the plan keeps its copy
    list[0]->Lines[0] = "zz";
    std::vector<TChainStep> steps;
    Walk(std::move(plan), &steps);
    ASSERT_EQ(steps.size(), 3u);
    TGoodsData main{};
    steps[0].Received.CopyTo(&main, sizeof(main));
    EXPECT_EQ(main.Kind, 2);
    EXPECT_EQ(steps[1].Received.Length, InfoLineWidth);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(steps[1].Received.Bytes), InfoLineWidth),
              std::string("ab", 2) + std::string(InfoLineWidth - 2, '\0'));  // up to its first zero
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(steps[2].Received.Bytes), InfoLineWidth),
              std::string(InfoLineWidth, '\0'));  // a line the entry lacks
    EXPECT_TRUE(steps[2].EntryEnded);
}

// The main thread's side: whole entries only, the cursor and the icon as the walk goes.
TEST(TransferProgress, ReceiveAddsWholeEntries_CursorAndProgressFollow_AndTheStandForAFailure) {
    std::vector<TChainStep> steps;
    TTransferPlan plan = TTransferPlan::Receive(1, partMain | partLines | partTotal, 2, 20, 3);
    const TExchangeRequest first = plan.First();
    Walk(std::move(plan), &steps);
    ASSERT_EQ(steps.size(), 12u);
    for (size_t i = 0; i < steps.size(); ++i) {  // what each read brought
        steps[i].Received.Length = uint16_t(InfoLineWidth);
        steps[i].Received.Bytes[0] = uint8_t('a' + i);
    }

    TTransferProgress progress;
    progress.Begin(TTransferDirection::Receive, 2, 20, 3, first);
    TGoodsList list;
    EXPECT_EQ(progress.Progress(), 1);
    EXPECT_EQ(progress.Cursor(), 20);
    // The first entry and two parts of the second.
    progress.Apply(TChainReport{{steps.begin(), steps.begin() + 6}, false, {}}, list);
    ASSERT_EQ(list.size(), 1u) << "an entry goes into the list whole";
    EXPECT_EQ(list[0]->Number, 20);
    EXPECT_EQ(list[0]->Main.Kind, 'a');
    ASSERT_EQ(list[0]->Lines.size(), 2u);
    EXPECT_EQ(list[0]->Lines[1][0], 'c');
    EXPECT_EQ(list[0]->Lines[1].size(), size_t(InfoLineWidth));
    EXPECT_EQ(progress.Progress(), 1);
    EXPECT_EQ(progress.Cursor(), 21);
    // The second entry's second line fails: it stands there with its main record done.
    progress.Failed(steps[6].Request);
    EXPECT_EQ(progress.Stand().GoodsNumber, 21);
    EXPECT_EQ(progress.Stand().SubCode, 2);
    EXPECT_EQ(progress.EntryPartsDone(), partMain);
    EXPECT_EQ(progress.EntriesDone(), 1u);
    EXPECT_EQ(progress.EntriesTotal(), 3u);
    // Or the close cut it before its total: lines ended with the last one.
    progress.Apply(TChainReport{{steps.begin() + 6, steps.begin() + 7}, true, steps[7].Request}, list);
    EXPECT_EQ(progress.Stand().SubCode, subGoodsTotal);
    EXPECT_EQ(progress.EntryPartsDone(), partMain | partLines);
    // The rest: the cursor stays on the last entry.
    progress.Apply(TChainReport{{steps.begin() + 7, steps.end()}, false, {}}, list);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(progress.Progress(), 3);
    EXPECT_EQ(progress.Cursor(), 22);
}

TEST(TransferProgress, SendLeavesTheListAlone_ItsCursorEndsPastTheList) {
    TGoodsList list;
    for (uint16_t number : {1, 2}) {
        auto entry = std::make_unique<TGoodsRec>();
        entry->Number = number;
        list.push_back(std::move(entry));
    }
    std::vector<TChainStep> steps;
    TTransferPlan plan = TTransferPlan::Send(1, partMain, 0, list);
    TTransferProgress progress;
    progress.Begin(TTransferDirection::Send, 0, 0, 2, plan.First());
    Walk(std::move(plan), &steps);
    EXPECT_EQ(progress.Progress(), 0);
    EXPECT_EQ(progress.Cursor(), 0);
    progress.Apply(TChainReport{{steps.begin(), steps.begin() + 1}, false, {}}, list);
    EXPECT_EQ(progress.Progress(), 0);  // the index of the entry sent last
    EXPECT_EQ(progress.Cursor(), 1);
    progress.Apply(TChainReport{{steps.begin() + 1, steps.end()}, false, {}}, list);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(progress.Progress(), 1);
    EXPECT_EQ(progress.Cursor(), 2);
}

}  // namespace
