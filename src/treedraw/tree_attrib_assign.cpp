// Which attribute governs each node, the label sizes that depend on it, the
// clusters compressed by their attribute, and the captions and brackets of
// attributed subtrees and groups in the traditional style.

#include <algorithm>

#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_walk.h"

namespace zova {

namespace {

// True for the topmost node of a region: its attribute or its group differs from its parent's. The
// root has no Anc, so it is never a head.
bool HeadsRegion(const TNode* n) {
  return n->Anc && (n->AttrIndex != n->Anc->AttrIndex || n->GroupAttrIndex != n->Anc->GroupAttrIndex);
}

}  // namespace

// Rebuilds the attribute state from scratch: indexes are cleared, clusters expanded, markers
// handed out, and PropagateAttributes then carries indexes down and measures labels. Group markers
// come before subtree markers, so where both name a node the subtree's marker stays.
void TTreeDrawing::SetAttrIndex() {
  if (!FRoot) return;
  const int32_t nodes = GetNoOfNodes();
  for (int32_t i = 1; i <= nodes; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    n->AttrIndex = 0;
    n->CompressedAttrIndex = -1;
    if (!IsGeneDups && !n->IsOTU) n->Marker.Shape = msNone;
  }
  // Expanding first lets PropagateAttributes decide afresh which clusters are compressed, instead
  // of adding to those left from the previous run.
  ExpandAllCluster(0);
  if (IsAutoCompressedClusters() && !CompressedNodeAttributes.Empty())
    for (int32_t j = 0; j < CompressedNodeAttributes.Count(); ++j)
      if (TpNode n = GetNode(CompressedNodeAttributes[j]->NodeIndex)) n->CompressedAttrIndex = j;
  if (FDisplay.UseGroupAttrib) {
    SetGroupIndex();
    for (int32_t i = 1; i <= nodes; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      if (n == FRoot || !n->Anc) continue;
      const int32_t g = n->GroupAttrIndex;
      // A group's marker goes to the topmost node of the group; nodes below share their parent's
      // group index and are skipped here.
      if (g < 0 || g == n->Anc->GroupAttrIndex || g >= GroupAttrib.Count()) continue;
      // A taxon that already has a marker keeps it against the group's. The subtree loop below has
      // no such test and replaces it.
      if (n->IsOTU && n->Marker.Shape != msNone) continue;
      n->Marker = GroupAttrib[g]->Marker;
    }
  }
  // Entry 0 is skipped because index 0 stands for a node without an attribute of its own, so a
  // list with one entry gives nothing to assign.
  if (FDisplay.UseSubtreeAttrib && AttribList.Count() > 1)
    for (int32_t j = 1; j < AttribList.Count(); ++j)
      if (TpNode n = GetNode(AttribList[j]->NodeIndex)) {
        n->AttrIndex = j;
        n->Marker = AttribList[j]->Marker;
      }
  if (FDisplay.UseSubtreeAttrib || FDisplay.UseGroupAttrib) PropagateAttributes();
  // The walk in PropagateAttributes skips the root, so a tree that is a lone taxon has to be
  // measured here.
  if (FRoot->IsOTU) MeasureNodeNames(FRoot, *GetNodeAttrib(FRoot));  // a single taxon
  SetClusterWidth(FRoot);
}

// Measures both labels with attribute A's fonts. A private name widens each label that is not
// empty: a 40 pixel name and a 15 pixel private part give 55. An empty label stays at zero size
// even when a private name exists.
void TTreeDrawing::MeasureNodeNames(TpNode N, const TNodeAttrib& A) {
  const int32_t privateWidth = N->PrivateName.empty() ? 0 : StrLength(N->PrivateName + " ", A.GetBoldFont());
  const int32_t fh = A.Font.AbsHeight();
  if (N->Name.empty())
    N->NameSize = {0, 0};
  else
    N->NameSize = {StrLength(N->Name + " ", A.Font) + privateWidth, fh};
  if (N->SpeciesName.empty())
    N->SpeciesNameSize = {0, 0};
  else
    N->SpeciesNameSize = {StrLength(N->SpeciesName + " ", A.Font) + privateWidth, fh};
}

// Walks parents before children, so P->AttrIndex is final when a child reads it. After the walk a
// positive index refers to AttribList, a negative one to a group, and zero means no attribute was
// set or inherited.
void TTreeDrawing::PropagateAttributes() {
  WalkPreOrder(
      FRoot,
      [&](TNode* N) {
        if (N == FRoot) return;
        TpNode P = N->Anc;
        // A group takes hold where the node has no subtree attribute of its own and the parent's
        // subtree attribute does not claim what lies below it. The test for less than 1 comes
        // first because a zero or negative index must not reach AttribList.
        if (N->AttrIndex == 0 && FDisplay.UseGroupAttrib &&
            (P->AttrIndex < 1 || !AttribList[P->AttrIndex]->OverwriteDownstream) &&
            N->GroupAttrIndex != P->GroupAttrIndex)
          N->AttrIndex = -N->GroupAttrIndex - 1;
        if (N->AttrIndex != 0 && N->AttrIndex != P->AttrIndex) {
          TNodeAttrib& A = *GetNodeAttrib(N);
          // Compression comes before the measuring, because the branches below read N->Compressed
          // to choose between caption and taxon name.
          if (A.IsCompressed() && !N->Hidden) CompressCluster(N->Index);
          int32_t measuredHeight;
          if (!N->IsOTU) {
            // An internal node that starts a region shows the attribute's caption as its name, so
            // the label it had in the node record is replaced.
            N->Name = A.Caption;
            N->NameSize.X = StrLength(A.Caption + " ", A.CaptionFont);
            measuredHeight = A.CaptionFont.AbsHeight();
          } else if (N->Compressed) {
            N->NameSize.X = StrLength(A.Caption + " ", A.CaptionFont);
            N->SpeciesNameSize.X = N->NameSize.X;
            measuredHeight = A.CaptionFont.AbsHeight();
          } else {
            N->NameSize.X = StrLength(N->Name + " ", A.Font);
            if (!N->SpeciesName.empty()) N->SpeciesNameSize.X = StrLength(N->SpeciesName + " ", A.Font);
            if (!N->PrivateName.empty()) N->NameSize.X += StrLength(N->PrivateName + " ", A.GetBoldFont());
            measuredHeight = A.Font.AbsHeight();
          }
          N->NameSize.Y = measuredHeight;
          N->SpeciesNameSize.Y = measuredHeight;
          // The size is stored in the attribute, not in the node, and SetCaptionX later reads it
          // from there.
          ComputeCaptionSize(A);
        } else if (N->AttrIndex == 0) {
          if (N->CompressedAttrIndex >= 0) CompressCluster(N->Index);
          // Inheriting the parent's index, itself settled earlier in this walk, is what spreads an
          // attribute over a whole subtree until a node with its own index is met.
          N->AttrIndex = P->AttrIndex;
          MeasureNodeNames(N, *GetNodeAttrib(N));
        }
      },
      [](TNode* n) { return !n->IsOTU; });
}

// Adds up the horizontal room for marker or bracket, label and picture. With caption height 12 the
// pad is 6, so a bracket line of 2 and a label of 50 without a picture give 6 + 2 + 50 + 6 = 64.
void TTreeDrawing::ComputeCaptionSize(TNodeAttrib& A) {
  const int32_t h = A.CaptionFont.AbsHeight();
  const int32_t pad = RoundToInt(h * 0.5);
  int32_t size = 0;
  if (A.IsCompressed() && A.ShowTaxonMarker && A.Marker.Shape != msNone)
    size = 2 * h;
  else if (A.ShowBracket)
    size = pad + A.GetBracketLineWidth();
  const int32_t c = StrLength(A.Caption + " ", A.CaptionFont);
  const bool picture = A.ShowImage && !A.Bitmap.Empty();
  const bool pictureAboveOrBelow = picture && (A.GraphicAlign == gaTop || A.GraphicAlign == gaBottom);
  const int32_t pictureWidth = picture ? A.Bitmap.Width : 0;
  // A picture above or below the label shares its width, so just the wider of the two counts. With
  // pad 6 and a picture of 50, a label of 40 is left out and 56 is added for the picture; a label
  // of 60 is added and the picture left out. The two conditions must stay complementary.
  if (A.ShowLabel() && !(pictureAboveOrBelow && c < pictureWidth + pad)) size += c;
  if (picture && !(A.ShowLabel() && pictureAboveOrBelow && c >= pad + pictureWidth)) size += pictureWidth + pad;
  // The closing pad is added to a non-empty caption only, so a size of 0 still tells SetCaptionX
  // that there is nothing to make room for.
  if (size > 0) size += pad;
  A.CaptionSize = size;
}

// Resets levels and rectangles, then places captions. SetCaptionX must run before AlignCaptions,
// which shifts the Left values and levels it produced.
void TTreeDrawing::SetCaptionPosition() {
  if (AttribList.Count() == 1 && GroupAttrib.Empty()) return;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    n->CaptionLevel = (!n->Compressed && (n->AttrIndex != 0 || n->GroupAttrIndex != -1)) ? 1 : 0;
    n->CaptionRect.Left = n->CaptionRect.Top = n->CaptionRect.Bottom = 0;
  }
  FCanvas->Font = CharStateFont();
  SetCaptionX();
  SetCaptionY();
  if (AlignCaption) AlignCaptions();
}

// Works from the leaves up: a node's Left ends as the furthest reach among its descendants, so a
// bracket clears the labels it encloses. CaptionLevel counts how deeply captions are nested,
// starting from the innermost.
void TTreeDrawing::SetCaptionX() {
  const bool showChar = GetShowCharState();
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        const TNodeAttrib& A = *GetNodeAttrib(n);
        if (n->Compressed) {
          // Outside the topology layout a compressed cluster reaches as far right as its
          // descendants' corner, not just to its own node position.
          n->CaptionRect.Left = (n->IsOTU || FLayout.TopologyLayout) ? n->Position.X : n->Des1->Position.X;
        } else if (n->IsOTU) {
          const int32_t fh = A.Font.AbsHeight();
          int32_t x = n->Position.X;
          if (FDisplay.MakeBranchesEqualLength && FAlignTaxaNames)
            x = FLayout.EqualLengthMaxX;
          else if (FAlignTaxaNames)
            x = RoundToInt(FLayout.MaxPathLength * FLayout.XUnit);
          int32_t left = GetLineWidth(n) + fh + x;
          if (A.ShowTaxonName)
            left += n->NameSize.X;
          else if (A.ShowSpeciesName)
            left += n->SpeciesNameSize.X;
          if (GetTaxonMarker(n).Shape != msNone) left += 5 * fh;
          if (showChar) left += StrLength(n->CharState, CharStateFont()) + CharStateFont().AbsHeight();
          n->CaptionRect.Left = left;
        }
        if (n == FRoot) return;
        TpNode P = n->Anc;
        // Node and parent belong to the same attribute, so no caption stands between them and the
        // level and reach pass up unchanged.
        if (n->AttrIndex == P->AttrIndex) {
          P->CaptionLevel = std::max(P->CaptionLevel, n->CaptionLevel);
          P->CaptionRect.Left = std::max(P->CaptionRect.Left, n->CaptionRect.Left);
          return;
        }
        if (!n->Compressed) {
          if (A.CaptionSize > 0) {
            n->CaptionLevel = std::max(n->CaptionLevel, 1);
            // The parent's caption encloses this one and must sit one level further out: a child
            // at level 1 puts its parent at level 2 or higher.
            P->CaptionLevel = std::max(P->CaptionLevel, n->CaptionLevel + 1);
          } else {
            P->CaptionLevel = std::max(P->CaptionLevel, n->CaptionLevel);
          }
        } else {
          P->CaptionLevel = std::max(P->CaptionLevel, 1);
        }
        // With Left at 300 and a caption size of 64, the parent's own caption cannot start before
        // 364.
        P->CaptionRect.Left = std::max(P->CaptionRect.Left, n->CaptionRect.Left + A.CaptionSize);
      },
      [](TNode* n) { return !n->IsOTU && !n->Compressed; });
}

// Finds the vertical extent of each bracket from the outermost leaves of its subtree: the first is
// reached through Des1, the last through Des2. The arrays are indexed by the 1-based node Index,
// hence the extra slot.
void TTreeDrawing::SetCaptionY() {
  const size_t count = static_cast<size_t>(GetNoOfNodes()) + 1;
  std::vector<TpNode> topLeaf(count);
  std::vector<TpNode> bottomLeaf(count);
  const int32_t halfRoom = FDisplay.PixelsPerOTU / 2;
  auto leafFontHalf = [&](TpNode leaf) {
    const TNodeAttrib& A = *GetNodeAttrib(leaf);
    // Half the font height is capped at half a row, so large fonts do not push brackets into the
    // neighbouring row. At 24 pixels per taxon a font of 30 gives 12, not 15.
    return std::min(halfRoom, (leaf->Compressed ? A.CaptionFont.AbsHeight() : A.Font.AbsHeight()) / 2);
  };
  auto cornerY = [&](TpNode leaf, bool Top) {
    if (leaf->Compressed && !leaf->IsOTU && !FLayout.TopologyLayout)
      return Top ? leaf->Des1->Position.Y : leaf->Des2->Position.Y;
    return leaf->Position.Y;
  };
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        const size_t i = static_cast<size_t>(n->Index);
        if (n->IsLeafLike()) {
          topLeaf[i] = bottomLeaf[i] = n;
        } else {
          topLeaf[i] = topLeaf[static_cast<size_t>(n->Des1->Index)];
          bottomLeaf[i] = bottomLeaf[static_cast<size_t>(n->Des2->Index)];
        }
        if (n == FRoot) return;
        const TpNode t = topLeaf[i];
        const TpNode b = bottomLeaf[i];
        // A top leaf at y 100 with a half height of 6 starts the bracket at 94; the bottom is
        // extended downwards in the same way.
        n->CaptionRect.Top = cornerY(t, true) - leafFontHalf(t);
        n->CaptionRect.Bottom = leafFontHalf(b) + cornerY(b, false);
      },
      [](TNode* n) { return !n->IsOTU && !n->Compressed; });
}

// Lines up captions of the same level in one column. Group captions are first brought to a common
// level, then the columns are fixed from the innermost level outwards.
void TTreeDrawing::AlignCaptions() {
  const int32_t nodes = GetNoOfNodes();
  auto notRoot = [this](TNode* n) { return n != FRoot; };
  if (FDisplay.UseGroupAttrib && !GroupAttrib.Empty()) {
    int32_t g = 0;
    for (int32_t i = 1; i <= nodes; ++i)
      if (FNode[static_cast<size_t>(i)]->AttrIndex < 0) g = std::max(g, FNode[static_cast<size_t>(i)]->CaptionLevel);
    WalkPostOrder(FRoot, [&](TNode* n) {
      if (!notRoot(n)) return;
      // Group nodes all take the highest level found among them. Children are visited first, so a
      // raise passed up to a group node is overwritten with g at its own visit.
      if (n->AttrIndex < 0) n->CaptionLevel = g;
      const TNodeAttrib& A = *GetNodeAttrib(n);
      const int32_t raise =
          (HeadsRegion(n) && (A.ShowLabel() || A.ShowBracket)) ? n->CaptionLevel + 1 : n->CaptionLevel;
      n->Anc->CaptionLevel = std::max(n->Anc->CaptionLevel, raise);
    });
  }
  int32_t levels = 0;
  for (int32_t i = 1; i <= nodes; ++i) levels = std::max(levels, FNode[static_cast<size_t>(i)]->CaptionLevel);
  // Levels go upwards because moving the captions of level j changes the reach of the nodes around
  // them, which must be known before their own column is computed.
  for (int32_t j = 1; j <= levels; ++j) {
    auto candidate = [&](TNode* n) {
      return n != FRoot && n->CaptionLevel == j && (n->AttrIndex != 0 || n->GroupAttrIndex >= 0) && HeadsRegion(n);
    };
    int32_t column = INT32_MIN;
    for (int32_t i = 1; i <= nodes; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      // The font height is added here and taken off again below, so captions with different fonts
      // meet at the same offset. Lefts of 300 with font 10 and 290 with font 14 give a column of
      // 310 and final Lefts of 300 and 296.
      if (candidate(n)) column = std::max(column, n->CaptionRect.Left + GetNodeAttrib(n)->CaptionFont.AbsHeight());
    }
    if (column == INT32_MIN) continue;
    for (int32_t i = 1; i <= nodes; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      if (candidate(n)) n->CaptionRect.Left = column - GetNodeAttrib(n)->CaptionFont.AbsHeight();
    }
    WalkPostOrder(FRoot, [&](TNode* n) {
      if (n == FRoot || n->CaptionLevel != j) return;
      // A region head adds its caption's width, while a node inside a region passes on just its
      // Left, so the width is counted once.
      const int32_t reach = HeadsRegion(n) ? n->CaptionRect.Left + GetNodeAttrib(n)->CaptionSize : n->CaptionRect.Left;
      n->Anc->CaptionRect.Left = std::max(n->Anc->CaptionRect.Left, reach);
    });
  }
}

}  // namespace zova
