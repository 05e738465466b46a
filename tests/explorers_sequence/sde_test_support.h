#pragma once
// The Sequence Data Explorer's core over a small active data set, as the
// readers leave it: the view state installed as VS_SeqDataExplorer, the data
// set installed as D_InputSeqData, the core initialised. Dialogs and input
// boxes are scripted; the host measures every character as 8 pixels.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/input_seq_data.h"
#include "data/seq_data_builders.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "platform/main_thread.h"
#include "platform/recording_dialogs.h"

namespace zova::test {

// Taxa and sequences of a FASTA fixture under tests/fixtures.
struct TFastaRows {
  std::vector<std::string> Names;
  std::vector<std::string> Rows;
};

inline TFastaRows ReadFastaFixture(const std::string& RelativePath) {
  TFastaRows rows;
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/" + RelativePath);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      rows.Names.push_back(line.substr(1));
      rows.Rows.emplace_back();
    } else if (!rows.Rows.empty()) {
      rows.Rows.back() += line;
    }
  }
  return rows;
}

// Tab-separated lines of a fixture, the header left out.
inline std::vector<std::vector<std::string>> ReadTsvFixture(const std::string& RelativePath) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/" + RelativePath);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    lines.push_back(cells);
  }
  return lines;
}

// A main thread that runs the workers' calls only when the test thread
// waits for them, as an event loop does (the default would run them on the
// worker, beside the test).
class TSeqTestMainThread final : public IMainThread {
 public:
  TSeqTestMainThread() : FPrevious(SetMainThread(this)) {}
  ~TSeqTestMainThread() override { SetMainThread(FPrevious); }
  void Synchronize(const std::function<void()>& Work) override {
    if (IsMainThread()) return Work();
    bool done = false;
    std::unique_lock<std::mutex> lock(FLock);
    FJobs.push_back([&] {
      Work();
      std::lock_guard<std::mutex> guard(FLock);
      done = true;
      FDone.notify_all();
    });
    FDone.wait(lock, [&] { return done; });
  }
  void Queue(std::function<void()> Work) override {
    std::lock_guard<std::mutex> guard(FLock);
    FJobs.push_back(std::move(Work));
  }
  bool IsMainThread() const override { return std::this_thread::get_id() == FMain; }
  void ProcessPendingWork() override {
    for (;;) {
      std::function<void()> job;
      {
        std::lock_guard<std::mutex> guard(FLock);
        if (FJobs.empty()) return;
        job = std::move(FJobs.front());
        FJobs.pop_front();
      }
      job();
    }
  }

 private:
  IMainThread* FPrevious;
  std::thread::id FMain = std::this_thread::get_id();
  std::mutex FLock;
  std::condition_variable FDone;
  std::deque<std::function<void()>> FJobs;
};

// What the explorer asks of its window, recorded.
class TRecordingSeqHost : public ISeqExplorerHost {
 public:
  void Changed() override { ++ChangedCount; }
  void RefillTaxaGpsTree() override { ++TreeRefills; }
  bool ShowTaxaGpsDlg(int32_t& GroupTagIndex, bool& SourceChanged) override {
    DialogIndex = GroupTagIndex;
    if (!OnTaxaGpsDlg) return false;
    OnTaxaGpsDlg(GroupTagIndex, SourceChanged);
    return true;
  }
  bool ChooseGeneticCode(std::string& Name, std::string& Table) override {
    CodeDialogName = Name;
    if (ChosenCodeName.empty()) return false;
    Name = ChosenCodeName;
    Table = ChosenCodeTable;
    return true;
  }
  void CodeTableChanged(const std::string& Name, const std::string& Table) override {
    MainWindowCodeName = Name;
    MainWindowCodeTable = Table;
  }
  int32_t ChangedCount = 0;
  int32_t TreeRefills = 0;
  int32_t DialogIndex = -1;
  std::function<void(int32_t&, bool&)> OnTaxaGpsDlg;
  std::string CodeDialogName, ChosenCodeName, ChosenCodeTable;
  std::string MainWindowCodeName, MainWindowCodeTable;
};

class SeqExplorerTest : public ::testing::Test {
 protected:
  ~SeqExplorerTest() override {
    Core.reset();
    FreeActiveSeqData();
    VS_SeqDataExplorer = nullptr;
  }

  // Installs the data set the readers would make of Rows and opens the explorer core.
  void Open(std::unique_ptr<TD_InputSeqData> Data) {
    Core.reset();
    FreeActiveSeqData();
    View = std::make_unique<TVS_SeqDataExplorer>();
    VS_SeqDataExplorer = View.get();
    Data->Initialize();
    if (Data->GetOtuInfos()) Data->GetOtuInfos()->IsDirty = false;
    SetActiveSeqData(std::move(Data));
    Core = std::make_unique<TSeqExplorerCore>(*View, &Host);
    Core->SetInputAsker([this](const std::string& Caption, const std::string& Prompt, std::string& Value) {
      Asked.push_back(Caption + "|" + Prompt + "|" + Value);
      if (Answers.empty()) return false;
      auto [accept, text] = Answers.front();
      Answers.pop_front();
      if (accept) Value = text;
      return accept;
    });
    Core->SetViewport(800, 400);
    ASSERT_TRUE(Core->Initialize());
    View->Initialize(D_InputSeqData->GetOtuInfos()->GetNoOfSelOtus());
    Core->AdjustEnabledStatus();
  }

  void OpenRows(const std::vector<std::string>& Rows, bool Nuc = true) { Open(testing_data::MakeSeqDataOf(Rows, Nuc)); }

  // Coding data: one coding domain over every site, codons from site 0, standard code.
  void OpenCoding(const std::vector<std::string>& Rows, const std::vector<std::string>& Names = {}) {
    auto data = TD_InputSeqData::CreateWithoutGUI();
    data->SetIsNuc(true);
    for (size_t i = 0; i < Rows.size(); ++i)
      data->AddTaxon(i < Names.size() ? Names[i] : "t" + std::to_string(i + 1), Rows[i]);
    testing_data::AddDomains(*data, {{0, data->GetNoOfSites() - 1, true, "gene"}});
    data->SetCodeName("Standard");
    data->SetCodeTable("FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG");
    Open(std::move(data));
  }

  void OpenFasta(const std::string& RelativePath) {
    const TFastaRows fasta = ReadFastaFixture(RelativePath);
    auto data = TD_InputSeqData::CreateWithoutGUI();
    data->SetIsNuc(true);
    for (size_t i = 0; i < fasta.Rows.size(); ++i) data->AddTaxon(fasta.Names[i], fasta.Rows[i]);
    Open(std::move(data));
  }

  // Taxa of the given names and groups, each with the sequence ACGT.
  void OpenNamed(const std::vector<std::pair<std::string, std::string>>& Taxa) {
    OpenRows(std::vector<std::string>(Taxa.size(), "ACGT"));
    for (size_t i = 0; i < Taxa.size(); ++i) {
      Taxon(static_cast<int32_t>(i)).SetName(Taxa[i].first);
      Taxon(static_cast<int32_t>(i)).SetGpName(Taxa[i].second);
    }
    Core->ResetGroupCounts();
  }

  // Scripts the next input box: accepted with Text, or cancelled.
  void Answer(const std::string& Text) { Answers.emplace_back(true, Text); }
  void Cancel() { Answers.emplace_back(false, std::string()); }

  std::string LastMessage() const {
    const auto shown = Dialogs.Shown();
    return shown.empty() ? std::string() : shown.back().Msg;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> msgs;
    for (const auto& d : Dialogs.Shown()) msgs.push_back(d.Msg);
    return msgs;
  }
  TD_InputSeqData& Data() { return *D_InputSeqData; }
  TOtuInfo& Taxon(int32_t Index) { return *Data().GetOtuInfos()->GetOtuInfo(Index); }
  // The names in display order.
  std::vector<std::string> DisplayedNames() {
    std::vector<std::string> names;
    for (int32_t r = 0; r + 1 < Core->RowCount(); ++r) names.push_back(Data().GetTaxaName(r));
    return names;
  }
  std::vector<bool> Selection() {
    std::vector<bool> used;
    for (const auto& info : Data().GetOtuInfos()->Items()) used.push_back(info->IsUsed);
    return used;
  }
  // The grid column of a 0-based site.
  int32_t ColOfSite(int32_t Site) const { return Core->FixedCols() + Site; }

  TSeqTestMainThread MainThreadStandIn;
  TScopedRecordingDialogs Dialogs;
  TRecordingSeqHost Host;
  std::unique_ptr<TVS_SeqDataExplorer> View;
  std::unique_ptr<TSeqExplorerCore> Core;
  std::deque<std::pair<bool, std::string>> Answers;
  std::vector<std::string> Asked;
};

}  // namespace zova::test
