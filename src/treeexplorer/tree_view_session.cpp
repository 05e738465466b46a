// TTreeViewModel: the tree session file (ztsx). Little-endian, field by
// field, in this order: "#ZTS", the version, the platform code (from 1001),
// the content flags, the original tree box, the bootstrap tree box, the
// distance matrix, the outgroup, the taxon markers, the selected tab, the
// custom time tree (from 1201), the time-tree box, the tree numbers, the
// order and root flags (four copies), the parsimony rows, the descriptor
// with its packs, the tree-file slot and the gamma parameter, the likelihood
// analyzer, and the divergence-time engine (from 702).

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/environment_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/session_io.h"
#include "common/version.h"
#include "common/version_info.h"
#include "data/data_services.h"
#include "mlanalysis/lbs_time_tree.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_data.h"
#include "parsimony/parsim_info_services.h"
#include "treedraw/custom_divizezo_box.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_model.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

using namespace session_io;

namespace {

// Bits of the content flags: a session with a bootstrap tree and an outgroup but no distance
// matrix stores 1 + 4 = 5. They decide which optional blocks follow, so writer and reader must
// agree on them.
enum : int32_t { sfBootTree = 1, sfDistanceMatrix = 2, sfOutgroup = 4 };
enum : int32_t { ofRootOnMidpoint = 1, ofBalanced = 2, ofInputOrder = 4 };
enum : int32_t { adNone = 0, adParsimony = 1, adBootOLS = 2 };

// Most sites a parsimony block may claim; counts beyond are damage.
constexpr int64_t MaxSessionSites = int64_t{1} << 31;

// Ties the busy display to a scope, so it is hidden again on a normal return and when an exception
// leaves the block.
struct TBusyGuard {
  ITreeViewHost& Host;
  TBusyGuard(ITreeViewHost& H, const std::string& Text) : Host(H) { Host.ShowBusy(Text); }
  ~TBusyGuard() { Host.HideBusy(); }
};

// Taxa are numbered from 1 in the file: with 10 taxa, 0 and 11 are rejected and 10 is accepted.
void CheckTaxon(int32_t Taxon, int32_t NoOfOTUs, const char* What) {
  if (Taxon < 1 || Taxon > NoOfOTUs) RaiseDamaged(std::string(What) + " " + std::to_string(Taxon) + " is no taxon");
}

}  // namespace

std::string TTreeViewModel::OldSessionMessage(int32_t Version) {
  const std::string v = MapSessionVersionToZovaVersionString(sftZts, Version);
  return "This session file was created with " + v + " and cannot be opened by this version of ZOVA. Please use " + v +
         " to open this session file. You can then export the tree to a .nwk file which can be opened in this "
         "version of ZOVA. " +
         v + " can be downloaded from " + WEBSITE_URL();
}

// ---- writing ----

bool TTreeViewModel::SaveSession(const std::string& FileName, std::string& ErrorMsg) {
  // Failures don't leave this method as exceptions; they become ErrorMsg and a false result.
  try {
    if (!HoldsTrees(OriTree)) throw EZovaError("There is no tree to save");
    TBusyGuard busy(Host(), "Saving tree session...");
    // A failed save keeps the file of that name as it was.
    WriteFileReplacing(FileName, [this](std::ostream& F) { WriteSession(F); });
    // Reached only after the file was written, so a failed save leaves both the remembered file
    // name and the saved fingerprint untouched.
    SessionFileName = FileName;
    MarkSessionSaved();
    return true;
  } catch (const std::exception& E) {
    ErrorMsg = UserErrorText(E);
    return false;
  }
}

// Serialises the whole session into memory and hashes the bytes, so whatever WriteSession writes
// counts as a change. The cost is that of a full save without the disk. std::hash is only
// guaranteed to repeat within one run of the program, so the value must not be stored in a file.
std::optional<size_t> TTreeViewModel::SessionFingerprint() {
  try {
    if (!HoldsTrees(OriTree)) return std::nullopt;
    std::ostringstream out(std::ios::binary);
    WriteSession(out);
    return std::hash<std::string>{}(std::move(out).str());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A successful SaveSession makes the new file the window's own. Both members are put back
// afterwards, so the window stays tied to its former file and keeps its former saved state.
bool TTreeViewModel::SaveSessionCopy(const std::string& FileName, std::string& ErrorMsg) {
  const std::string ownFile = SessionFileName;
  const std::optional<size_t> ownSaved = FSavedSessionFingerprint;
  const bool ok = SaveSession(FileName, ErrorMsg);
  SessionFileName = ownFile;
  FSavedSessionFingerprint = ownSaved;
  return ok;
}

void TTreeViewModel::MarkSessionSaved() { FSavedSessionFingerprint = SessionFingerprint(); }

bool TTreeViewModel::SessionIsSaved() {
  // The cheap tests run first because the fingerprint needs a full serialisation. A current
  // fingerprint that cannot be made is an empty optional and compares unequal, so the session
  // counts as not saved.
  if (!FSavedSessionFingerprint || SessionFileName.empty() || !FileOrDirExists(SessionFileName)) return false;
  return SessionFingerprint() == FSavedSessionFingerprint;
}

// ReadSession consumes these fields in exactly this order, and most blocks carry no length. A
// field added, dropped or resized here needs the same change there, tied to a version, or
// everything behind it is misread.
void TTreeViewModel::WriteSession(std::ostream& F) {
  const int32_t n = OriTree->NoOfOTUs();
  int32_t flags = 0;
  // A consensus box is written even if it holds no trees by the first test.
  if (HoldsTrees(BootTree) || BootTree->isConsensus()) flags |= sfBootTree;
  if (FDistanceMatrix) flags |= sfDistanceMatrix;
  if (OriTree->GetIsOutgroup()) flags |= sfOutgroup;
  WriteInt32(F, TreeSessionMagic);
  WriteInt32(F, TreeSessionVersion);
  WriteInt32(F, VerifiedTargetPlatform());
  WriteInt32(F, flags);
  OriTree->WriteToFile(F);
  if (flags & sfBootTree) BootTree->WriteToFile(F);
  if (flags & sfDistanceMatrix) {
    if (FDistanceMatrix.NoOfTaxa() < n) throw EZovaError("The distance matrix does not cover the tree's taxa");
    // Only the lower triangle is stored, without the diagonal, row by row: 4 taxa give the 6
    // values (1,0), (2,0), (2,1), (3,0), (3,1), (3,2).
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = 0; j < i; ++j) WriteDouble(F, FDistanceMatrix.Value(i, j));
  }
  if (flags & sfOutgroup) {
    std::vector<int32_t> outgroup;
    for (int32_t t = 1; t <= n; ++t)
      if (OriTree->GetOutgroup(t)) outgroup.push_back(t);
    WriteInt32(F, static_cast<int32_t>(outgroup.size()));
    for (int32_t t : outgroup) WriteInt32(F, t);
  }
  // No count precedes the markers; the reader takes n from the original tree. Each marker is 5
  // bytes, one for the shape and four for the colour.
  for (int32_t t = 1; t <= n; ++t) {
    const TNodeMarker m = OriTree->GetMarker(t);
    WriteByte(F, static_cast<uint8_t>(m.Shape));
    WriteInt32(F, static_cast<int32_t>(m.Color));
  }
  // Any box that is not matched below is stored as 0, the original tree. The custom box is
  // compared only when Tree is set, since two null pointers would otherwise match.
  int32_t tab = 0;
  if (Tree == BootTree)
    tab = 1;
  else if (Tree == VelocronTree)
    tab = 2;
  else if (Tree && Tree == CustomDivizezoBox)
    tab = 3;
  WriteInt32(F, tab);
  if (LbsTimeTree) {
    // A little-bootstraps time tree: its box's record and its own; the
    // time-tree box is no second record then.
    WriteByte(F, 1);
    VelocronTree->WriteToFile(F);
    // This writer reports failure by its result, so it is turned into an exception here; otherwise
    // an incomplete file would replace the old one.
    if (!LbsTimeTree->SaveToSessionFile(F)) throw EFileError(MsgSaveCustomDivizezoBoxFailed);
    // Tells the reader that no ordinary time-tree box follows, as the box was already written
    // above.
    WriteInt32(F, 0);
  } else if (IsVelocronTree()) {
    WriteByte(F, 0);
    WriteInt32(F, 1);
    VelocronTree->WriteToFile(F);
  } else {
    WriteByte(F, 0);
    WriteInt32(F, 0);
  }
  WriteInt32(F, OriTreeIndex);
  WriteInt32(F, BootTreeIndex);
  // Midpoint rooting combines with either order, but balanced excludes input order: midpoint and
  // balanced give 3, and if both order marks were set only balanced would be stored.
  int32_t order = RootOnMidpointChecked ? ofRootOnMidpoint : 0;
  if (BalancedTreeChecked)
    order |= ofBalanced;
  else if (InputOrderTreeChecked)
    order |= ofInputOrder;
  for (int i = 0; i < 4; ++i) WriteInt32(F, order);
  if (FAncStateData) {
    const TParsimMapRows& rows = FAncStateData->Seqs();
    // The row count is that of the displayed box and isn't stored. The reader has to have the same
    // box selected before it reaches this block, which is why the tab comes earlier in the file.
    const int32_t m = Tree->NoOfOTUs();
    const int32_t s = FAncStateData->NoOfSites;
    if (rows.NoOfTaxa() < m || rows.NoOfSites() < s || s < 0)
      throw EZovaError("The parsimony data do not match the tree");
    WriteInt32(F, adParsimony);
    WriteInt32(F, s);
    // Nucleotide states take one byte per site, others four: 10 taxa with 300 sites need 3000 or
    // 12000 bytes. The width written above, 4 or 20, tells the reader which applies.
    const bool nuc = FAncStateData->IsNucData;
    WriteInt32(F, nuc ? 4 : 20);
    for (int32_t t = 0; t < m; ++t)
      for (int32_t site = 0; site < s; ++site) {
        if (nuc)
          WriteByte(F, static_cast<uint8_t>(rows.Code(t, site)));
        else
          WriteInt32(F, static_cast<int32_t>(rows.Code(t, site)));
      }
  } else {
    // A function cannot be stored, so only its presence is recorded, and the reader installs a new
    // one for this marker.
    WriteInt32(F, BootTree->BLenFunc ? adBootOLS : adNone);
  }
  if (FAnalysisInfo) {
    WriteInt32(F, 1);
    FAnalysisInfo->WriteToFile(F, TreeSessionVersion);
    if (FAnalysisInfo->MyTreePack) {
      WriteInt32(F, 1);
      FAnalysisInfo->MyTreePack->WriteToFile(F);
    } else {
      WriteInt32(F, 0);
    }
    if (FAnalysisInfo->MyDistPack) {
      WriteInt32(F, 1);
      FAnalysisInfo->MyDistPack->WriteToFile(F);
    } else {
      WriteInt32(F, 0);
    }
    // The tree-file slot: the first eight bytes of the tree pack's tree file.
    char slot[8] = {};
    // Shorter names are padded with zero bytes and longer ones cut: "outtree.nwk" is kept as
    // "outtree.". The slot is written even without a tree pack, because the reader takes 8 bytes
    // whenever there is a descriptor.
    if (FAnalysisInfo->MyTreePack) {
      const std::string& name = FAnalysisInfo->MyTreePack->TreeFile;
      std::copy_n(name.begin(), std::min<size_t>(8, name.size()), slot);
    }
    WriteBytes(F, slot, 8);
    // Present only with a distance pack; the reader makes the same test, so this value has no flag
    // of its own.
    if (FAnalysisInfo->MyDistPack) WriteDouble(F, FAnalysisInfo->MyDistPack->GammaParameter);
  } else {
    WriteInt32(F, 0);
  }
  // An analyzer without a tree is stored as none.
  if (FMLAnalyzer && FMLAnalyzer->MLTree) {
    WriteInt32(F, 1);
    FMLAnalyzer->WriteToFile(F);
  } else {
    WriteInt32(F, 0);
  }
  VelocronComputer->WriteToFile(F);
}

// ---- reading ----

void TTreeViewModel::ClearForSession() {
  // Runs before a read, so nothing of the previous session mixes with the new one, and again after
  // a failed read.
  TreesChanged = false;
  LbsTimeTree.reset();
  HasBootTree = false;
  FDistanceMatrix.Free();
  for (TTreeBoxDrawing* box : {OriTree, BootTree, VelocronTree}) box->ResetMem();
  FAncStateData.reset();
  FParsimBytes.clear();
  FParsimWords.clear();
  // FMLAnalyzer is a plain pointer to an object owned by FOwnMLAnalyzer or by the descriptor. It
  // is cleared before those owners let go, so it is not left dangling.
  FMLAnalyzer = nullptr;
  FOwnMLAnalyzer.reset();
  if (FAnalysisInfo) FAnalysisInfo->SetMyProcessPack(nullptr);
  FAnalysisInfo.reset();
  DivizezoFlags.Clear();
  SessionHasDivizezo = false;
  VelocronComputer = std::make_unique<TVelocronComputer>();
  // The original tree becomes the selected box, so Tree is valid even if the file's tab value
  // matches no box.
  SetTree(OriTree);
}

void TTreeViewModel::RetrieveSession(const std::string& FileName) {
  if (!FileOrDirExists(FileName)) throw EZovaError("The specified tree session file does not exist: " + FileName);
  for (TTreeBoxDrawing* box : {OriTree, BootTree, VelocronTree}) box->ResetBaseNodeAttribFonts();
  FromSessionFile = true;
  // Binary mode is required: text mode may translate line-end bytes on some platforms and shift
  // the fields.
  std::ifstream F(FileName, std::ios::binary);
  if (!F) throw EZovaError("Error when opening the session file: cannot read " + FileName);
  // Clears the flag on every way out, including the exceptions thrown below.
  struct TLoading {
    bool& Flag;
    explicit TLoading(bool& B) : Flag(B) { Flag = true; }
    ~TLoading() { Flag = false; }
  } loading(IsLoadingSession);
  TBusyGuard busy(Host(), "Retrieving tree session...");
  // Magic and version are checked before ClearForSession, so a file rejected here leaves the
  // loaded trees in place.
  if (ReadInt32(F) != TreeSessionMagic) throw EZovaError(MsgNotATreeSession + FileName);
  const int32_t version = ReadInt32(F);
  if (version <= 603) throw EZovaError(OldSessionMessage(version));
  // A newer layout cannot be read as this one without misreading it.
  if (version > TreeSessionVersion)
    throw EZovaError("This tree session was written by a newer version of ZOVA (session version " +
                     std::to_string(version) + ") and cannot be opened by this version");
  bool isExtended = false;
  // Files before 1001 have no platform code. Reading one from them would consume the content flags
  // instead.
  if (version >= 1001) isExtended = SessionPlatformIsExtendedCompatible(ReadInt32(F));
  ClearForSession();
  try {
    ReadSession(F, FileName, version, isExtended);
  } catch (...) {
    // Nothing half-read stays in the window.
    ClearForSession();
    throw;
  }
  // The names are taken over only after a complete read.
  SessionFileName = FileName;
  Title = FileName;
  TreesChanged = true;
}

// Reads the blocks in the order of WriteSession, filling the boxes first and then the results that
// refer to them. Structural errors raise an exception, and RetrieveSession then clears what was
// read so far. The version conditions cover fields that older files lack.
void TTreeViewModel::ReadSession(std::istream& F, const std::string& FileName, int32_t Version, bool IsExtended) {
  const int32_t flags = ReadInt32(F);
  // The three known bits add up to 7, so a larger value has a bit this reader cannot interpret.
  if (flags < 0 || flags > 7) RaiseDamaged("the content flags " + std::to_string(flags));
  OriTree->ReadFromFile(F, Version);
  Host().ProcessMessages();
  const int32_t n = OriTree->NoOfOTUs();
  if (n < 1) RaiseDamaged("the original tree holds no taxa");
  HasBootTree = (flags & sfBootTree) != 0;
  if (HasBootTree) {
    BootTree->ReadFromFile(F, Version);
    // Outgroup, markers and distances are applied to both boxes by taxon number, so their taxon
    // counts must agree.
    if (BootTree->NoOfOTUs() != n) RaiseDamaged("the bootstrap tree has another number of taxa");
  }
  Host().ProcessMessages();
  IsNbsTree = OriTree->GetIsNbsTree();
  if (flags & sfDistanceMatrix) {
    // The product is formed in 64 bits: 100000 taxa make 4999950000 pairs, beyond a 32-bit
    // integer.
    CheckCount(F, "distance matrix", int64_t{n} * (n - 1) / 2, INT64_MAX, 8);
    TDistanceMatrix d(n, true);
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = 0; j < i; ++j) d[i][j] = d[j][i] = ReadDouble(F);
    // The member is set only once the last value has been read. Each box then gets a clone, as it
    // takes ownership of the matrix passed to it.
    FDistanceMatrix = std::move(d);
    OriTree->SetDistanceMatrix(std::make_unique<TDistanceMatrix>(FDistanceMatrix.Clone()));
    if (HasBootTree) BootTree->SetDistanceMatrix(std::make_unique<TDistanceMatrix>(FDistanceMatrix.Clone()));
    Host().ProcessMessages();
  }
  if (flags & sfOutgroup) {
    const int32_t k = ReadInt32(F);
    if (k < 0 || k > n) RaiseDamaged("the outgroup count " + std::to_string(k));
    for (int32_t i = 0; i < k; ++i) {
      const int32_t t = ReadInt32(F);
      CheckTaxon(t, n, "outgroup member");
      OriTree->SetOutgroup(t, true);
    }
    if (HasBootTree)
      for (int32_t t = 1; t <= n; ++t) BootTree->SetOutgroup(t, OriTree->GetOutgroup(t));
  }
  for (int32_t t = 1; t <= n; ++t) {
    const uint8_t shape = ReadByte(F);
    // Checked before the cast, so a shape outside the enum never reaches a box.
    if (shape >= EnumMemberCount<TNodeMarkerShape>) RaiseDamaged("the marker shape " + std::to_string(shape));
    TNodeMarker m;
    m.Shape = static_cast<TNodeMarkerShape>(shape);
    m.Color = static_cast<TGraphicsColor>(ReadInt32(F));
    OriTree->SetMarker(t, m);
    if (HasBootTree) BootTree->SetMarker(t, m);
  }
  const int32_t tab = ReadInt32(F);
  // Only the boxes that are already loaded can be selected here; values 2 and 3 wait until a time
  // tree has been read below.
  if (tab == 0) SetTree(OriTree);
  if (tab == 1 && HasBootTree) SetTree(BootTree);
  // The version test must stay on the left. For older files it keeps ReadByte from running, which
  // would take a byte of the next field.
  if (Version >= 1201 && ReadByte(F) != 0) {
    VelocronTree->ReadFromFile(F, Version);
    if (VelocronTree->NoOfOTUs() != n) RaiseDamaged("the little-bootstraps time tree has another number of taxa");
    if (OriTree->GetIsOutgroup())
      for (int32_t t = 1; t <= n; ++t) VelocronTree->SetOutgroup(t, OriTree->GetOutgroup(t));
    ConnectLbsTimes(TLbsTimeTree::CreateFromSessionFile(F, Version, IsExtended, n,
                                                        VelocronTree->GetTreeList()->OTUNameList()));
    // Either time-tree tab leads to this box, because a little-bootstraps tree is shown in
    // VelocronTree.
    if (tab == 2 || tab == 3) SetTree(VelocronTree);
  }
  const bool hasTimeTree = ReadInt32(F) == 1;
  if (hasTimeTree) {
    VelocronTree->ReadFromFile(F, Version);
    if (VelocronTree->NoOfOTUs() != n) RaiseDamaged("the time tree has another number of taxa");
    if (OriTree->GetIsOutgroup())
      for (int32_t t = 1; t <= n; ++t) VelocronTree->SetOutgroup(t, OriTree->GetOutgroup(t));
    for (int32_t t = 1; t <= n; ++t) VelocronTree->SetMarker(t, OriTree->GetMarker(t));
    if (tab == 2) SetTree(VelocronTree);
    Host().ProcessMessages();
  }
  OriTreeIndex = ReadInt32(F);
  BootTreeIndex = ReadInt32(F);
  const int32_t order = ReadInt32(F);
  // Skips the other three copies of the flags, 3 times 4 bytes; only the first one is used.
  SkipBytes(F, 12);
  RootOnMidpointChecked = (order & ofRootOnMidpoint) != 0;
  BalancedTreeChecked = (order & ofBalanced) != 0;
  InputOrderTreeChecked = (order & ofInputOrder) != 0;
  const int32_t anc = ReadInt32(F);
  if (anc == adParsimony) {
    InitVelocronTreeViewStates();
    const int32_t s = ReadInt32(F);
    const int32_t width = ReadInt32(F);
    // The count comes from the box selected by the tab above, matching the writer, which took it
    // from the displayed box.
    const int32_t m = Tree->NoOfOTUs();
    if (width != 4 && width != 20) RaiseDamaged("the parsimony state width " + std::to_string(width));
    if (s < 0) RaiseDamaged("the parsimony site count " + std::to_string(s));
    // Checked before the rows are allocated, with the product in 64 bits, so a damaged count isn't
    // used as a size first.
    CheckCount(F, "parsimony sites", int64_t{s} * m, MaxSessionSites, width == 4 ? 1 : 4);
    auto info = std::make_unique<TComputeParsimInfo>();
    info->SetNucData(width == 4);
    info->NoOfSites = s;
    info->HasAvgMPBLens = OriTree->GetIsBranchLength();
    OriTree->SetMaxSiteIndex(s - 1);
    if (width == 4) {
      // All rows get their full size first, because the list below keeps pointers into them.
      // Resizing a row before FromBytes has run would leave its pointer invalid.
      FParsimBytes.assign(static_cast<size_t>(m), std::vector<uint8_t>(static_cast<size_t>(s)));
      std::vector<const uint8_t*> rows;
      for (auto& row : FParsimBytes) {
        // With no sites the rows are empty and data() may be null, so nothing is read.
        if (s > 0) ReadBytes(F, row.data(), s);
        rows.push_back(row.data());
      }
      info->SetSeqs(TParsimMapRows::FromBytes(rows, s));
    } else {
      FParsimWords.assign(static_cast<size_t>(m), std::vector<int32_t>(static_cast<size_t>(s)));
      std::vector<const int32_t*> rows;
      for (auto& row : FParsimWords) {
        for (int32_t& code : row) code = ReadInt32(F);
        rows.push_back(row.data());
      }
      info->SetSeqs(TParsimMapRows::FromWords(rows, s));
    }
    // Handed over before SetComputeParsimInfo, which takes no argument and so can find the data
    // only through the object's members.
    FAncStateData = std::move(info);
    SetComputeParsimInfo();
  } else if (anc == adBootOLS) {
    // The function captures this object, so BootTree must not call it after the model is gone.
    BootTree->BLenFunc = [this](TTreeData& T) { return SetOLSBranchLength(T); };
  } else if (anc != adNone) {
    RaiseDamaged("the ancestral-data marker " + std::to_string(anc));
  }
  Host().ProcessMessages();
  const int32_t hasInfo = ReadInt32(F);
  if (hasInfo > 0) {
    // Built in a local first; a failure in the descriptor or its packs releases it and never
    // leaves a partial FAnalysisInfo.
    auto info = std::make_unique<TAnalysisInfo>();
    // The file being read: SessionFileName still names the previous session here.
    info->DataFilename = FileName;
    info->ReadFromFile(F, Version);
    info->SessionVersion = Version;
    HasSpeciesNames = Tree->HasSpeciesNames();
    // Each pack has its own presence flag, and the tree pack comes first, as it was written.
    if (ReadInt32(F) > 0) {
      info->MyTreePack = std::make_unique<TTreePack>();
      info->MyTreePack->ReadFromFile(F);
      if (info->MyTreePack->DoesContain(ttUPGMA)) {
        OriTree->IsUPGMA = true;
        if (HasBootTree) BootTree->IsUPGMA = true;
      }
    }
    if (ReadInt32(F) > 0) {
      info->MyDistPack = std::make_unique<TDistPack>();
      info->MyDistPack->ReadFromFile(F);
    }
    FAnalysisInfo = std::move(info);
    FDataTitle = DataHost().GetDataTitle();
    FDataFileName = DataHost().GetDataFileName();
  } else if (hasInfo < 0) {
    RaiseDamaged("the descriptor flag " + std::to_string(hasInfo));
  }
  if (FAnalysisInfo) {
    char slot[8];
    ReadBytes(F, slot, 8);
    // A name of exactly 8 characters has no terminating zero in the slot, so the length is bounded
    // by strnlen.
    if (FAnalysisInfo->MyTreePack) FAnalysisInfo->MyTreePack->TreeFile = std::string(slot, strnlen(slot, 8));
    if (FAnalysisInfo->MyDistPack) FAnalysisInfo->MyDistPack->GammaParameter = ReadDouble(F);
  }
  const int32_t hasAnalyzer = ReadInt32(F);
  if (hasAnalyzer == 1) {
    auto analyzer = std::make_unique<TMLTreeAnalyzer>(nullptr, nullptr, nullptr);
    // The analyzer needs the outgroup from the descriptor, which is why the descriptor is read
    // first. Without one it gets an empty array.
    const TBoolArray outgroup = FAnalysisInfo ? FAnalysisInfo->MyOutgroupMembersArray() : TBoolArray();
    analyzer->ReadFromFile(F, Version, IsExtended, outgroup);
    // The plain pointer is taken before the move, since the local is empty afterwards. The
    // descriptor owns the analyzer if there is one, otherwise the model does.
    FMLAnalyzer = analyzer.get();
    if (FAnalysisInfo)
      FAnalysisInfo->MyMLAnalyzer = std::move(analyzer);
    else
      FOwnMLAnalyzer = std::move(analyzer);
    // The value stored for the current tree depends on the analysis: GetSBL for subsampling, the
    // analyzer's log likelihood in other cases.
    if (FAnalysisInfo && FAnalysisInfo->IsSubsampling)
      OriTree->SetValue(OriTree->GetTreeIndex(), OriTree->GetSBL(OriTree->GetTreeIndex()));
    else
      OriTree->SetValue(OriTree->GetTreeIndex(), static_cast<double>(FMLAnalyzer->GetLogLikelihood()));
    SetMLAnalyzer();
  } else if (hasAnalyzer != 0) {
    RaiseDamaged("the likelihood analyzer flag " + std::to_string(hasAnalyzer));
  }
  // Files before 702 end without this block, and the fresh computer made by ClearForSession then
  // remains.
  if (Version >= 702) VelocronComputer->ReadFromFile(F, Version, IsExtended);
  // Comes last, when the time-tree box and the computer have both been read. A little-bootstraps
  // tree was connected earlier and has no ordinary box, so it doesn't pass here.
  if (hasTimeTree) RestoreVelocronResult();
}

void TTreeViewModel::InitVelocronTreeViewStates() {
  // A box with a single tree keeps no per-tree states. With 0 trees the next line still makes one,
  // so index 0 exists.
  if (!Tree || Tree->NoOfTrees() == 1) return;
  const int32_t count = std::max(Tree->NoOfTrees(), 1);
  VelocronTreeStates.assign(static_cast<size_t>(count), TVelocronTreeState());
  // Every entry starts with the box's present settings, because the save below reads the current
  // display and not that of tree i.
  for (int32_t i = 0; i < count; ++i) SaveVelocronTreeViewState(i);
}

void TTreeViewModel::SaveVelocronTreeViewState(int32_t Index) {
  // An index outside the list is ignored and doesn't extend it, so InitVelocronTreeViewStates has
  // to size the list first.
  if (Index < 0 || Index >= static_cast<int32_t>(VelocronTreeStates.size()) || !Tree) return;
  TVelocronTreeState& s = VelocronTreeStates[static_cast<size_t>(Index)];
  s.ShowDivergenceTimes = Tree->ShowDivergenceTimes;
  s.ShowBLen = Tree->GetShowBLen();
  s.ShowNodeIds = Tree->GetShowNodeIds();
  s.ShowTimeScale = Tree->ShowTimeScale;
  s.ShowCalibratedNodeMarkers = Tree->ShowCalibratedNodeMarkers;
  s.CalibratedNodeIndices = Tree->CalibratedNodeIndices;
  // The check marks are copied from the settings just stored, so menu and display agree when the
  // state is used.
  s.BranchLengthDisplayChecked = s.ShowBLen;
  s.DivergenceTimesChecked = s.ShowDivergenceTimes;
  s.TimescaleChecked = s.ShowTimeScale;
  s.NodeIdsDisplayChecked = s.ShowNodeIds;
  s.HasFocusedNode = Tree->NodeFocused();
  // Without a focused node the index is 0, so HasFocusedNode has to be consulted before the index
  // is used.
  s.FocusedNodeIndex = Tree->NodeFocused() ? Tree->FocusedIndex() : 0;
  s.Saved = true;
}

}  // namespace zova
