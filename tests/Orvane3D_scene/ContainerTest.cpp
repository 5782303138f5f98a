/*
 * Small trees of containers are built through a TestRenderer, one call is made on a node, and the
 * checks look at what reached the other nodes. A node holds a local offset and a world position
 * that UpdateWorld works out from its parents, so code that moves or shows nodes updates the tree
 * before it reads positions, hit tests or bounds. Colour, alpha, visibility, root and owner travel
 * down at the call itself, with no update between. The drawing tests collect what a render
 * produced, either through a text callback whose user pointer leads to a vector or through a mesh
 * that notes its own matrix and colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C3DEngine.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "TestWorld.h"
#include "WorldData.h"

namespace {

// Colours have alpha in the top byte, then red, green and blue. These three are opaque, so
// SetAlpha(0x40) on kRed gives 0x40FF0000.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kBlue = 0xFF0000FF;

// Containers made through the test renderer; whatever a test leaves is swept with the world.
class Containers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test sees r while it is
    // still null.
    ASSERT_EQ(t.loadResult, RESULT_OK);
    r = t.renderer;
    r->ClearCalls();
  }

  C3DContainer* Plain(DWORD id, bool owner = false) { return r->CreateContainer(id, owner); }

  // A plain node placed at (x, y) with the same margin on every side.
  C3DContainer* At(DWORD id, float x, float y, float margin) {
    // The translation is local to the parent. The node's world position follows only when
    // UpdateWorld runs on it or on a node above it.
    C3DContainer* c = Plain(id);
    Vector3 v = {x, y, 0.0f};
    c->SetTranslation(&v);
    c->SetMargins(margin, margin, margin, margin);
    return c;
  }

  // Gives the world position of the last update, which can lag behind a translation set since
  // then.
  static Vector3 Position(C3DContainer* c) {
    float p[3];
    c->GetPosition(p);
    return {p[0], p[1], p[2]};
  }

  TestWorld t;
  TestRenderer* r = nullptr;
};

// ---- transforms, visibility, colour ----

TEST_F(Containers, WorldMatricesCombineDownTheVisibleTree) {
  // The attached nodes are given local offsets only. Their expected world positions below all
  // start from the root at (100, 50).
  C3DContainer* root = At(1, 100.0f, 50.0f, 0.0f);
  C3DContainer* child = At(2, 10.0f, 5.0f, 0.0f);
  C3DContainer* grandchild = At(3, 1.0f, 2.0f, 0.0f);
  C3DContainer* hidden = At(4, 7.0f, 7.0f, 0.0f);
  ASSERT_EQ(root->AddChild(child, true), RESULT_OK);
  ASSERT_EQ(child->AddChild(grandchild, true), RESULT_OK);
  ASSERT_EQ(root->AddChild(hidden, false), RESULT_OK);
  // The scale is set after the tree is linked. It still reaches every visible node, since matrices
  // are combined in UpdateWorld and not in AddChild.
  root->ScaleUniform(2.0f);

  root->UpdateWorld();
  Vector3 p = Position(child);
  // The scale of the parent acts on the child's offset: own x parent.
  EXPECT_FLOAT_EQ(p.x, 120.0f);
  // The child's offset (10, 5) is doubled and added to the root: 100 + 2 * 10 = 120 and 50 + 2 * 5
  // = 60.
  EXPECT_FLOAT_EQ(p.y, 60.0f);
  p = Position(grandchild);
  // The same scale acts on the grandchild's offset (1, 2), from the child's place: 120 + 2 * 1 =
  // 122 and 60 + 2 * 2 = 64.
  EXPECT_FLOAT_EQ(p.x, 122.0f);
  EXPECT_FLOAT_EQ(p.y, 64.0f);
  // Element 0 is the x scale. The grandchild has none of its own, so the 2 comes down from the
  // root.
  EXPECT_FLOAT_EQ((*grandchild->GetWorldMatrix())[0], 2.0f);
  // Hidden subtrees keep the positions of their last update.
  p = Position(hidden);
  // An update that included this node would have put it at (114, 64). The zeros show that the walk
  // passed it by.
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);

  // Showing a node does not place it. The next update does, at 100 + 2 * 7 = 114.
  hidden->SetVisible(true);
  root->UpdateWorld();
  EXPECT_FLOAT_EQ(Position(hidden).x, 114.0f);
}

TEST_F(Containers, VisibilityReachesTheWholeSubtree) {
  C3DContainer* root = Plain(1);
  C3DContainer* child = Plain(2);
  C3DContainer* grandchild = Plain(3);
  // The grandchild is attached as visible before its parent is attached as hidden. The second
  // AddChild therefore has to push its flag through an existing subtree, not just set it on the
  // child.
  child->AddChild(grandchild, true);
  root->AddChild(child, false);
  EXPECT_TRUE(root->IsVisible());
  EXPECT_FALSE(child->IsVisible());
  EXPECT_FALSE(grandchild->IsVisible());

  // The root is visible already, yet the call must still go down. A shortcut for an unchanged flag
  // would leave both descendants hidden.
  root->SetVisible(true);
  EXPECT_TRUE(child->IsVisible());
  EXPECT_TRUE(grandchild->IsVisible());
  root->SetVisible(false);
  EXPECT_FALSE(root->IsVisible());
  EXPECT_FALSE(grandchild->IsVisible());
}

TEST_F(Containers, AlphaSpreadsToWhiteVisibleChildren) {
  C3DContainer* root = Plain(1);
  C3DContainer* white = Plain(2);
  C3DContainer* whiteBelow = Plain(3);
  C3DContainer* blue = Plain(4);
  C3DContainer* hidden = Plain(5);
  root->AddChild(white, true);
  white->AddChild(whiteBelow, true);
  root->AddChild(blue, true);
  // Blue is set after the node is attached and before the root's alpha changes, so the alpha call
  // meets a child that is no longer white.
  blue->SetColor(kBlue, false, 0);
  root->AddChild(hidden, false);

  // 128 is 0x80, so white 0xFFFFFFFF becomes 0x80FFFFFF. The blue child keeps even its old alpha,
  // and the hidden one stays opaque white although its colour would match.
  root->SetAlpha(128);
  EXPECT_EQ(root->GetColor(), 0x80FFFFFFu);
  EXPECT_EQ(root->GetAlpha(), 128);
  EXPECT_EQ(white->GetColor(), 0x80FFFFFFu);
  EXPECT_EQ(whiteBelow->GetColor(), 0x80FFFFFFu);
  EXPECT_EQ(blue->GetColor(), kBlue);
  EXPECT_EQ(hidden->GetColor(), kWhite);

  // The parent's own hue goes with its alpha to the children that were white.
  C3DContainer* red = Plain(6);
  C3DContainer* below = Plain(7);
  // Attaching comes first, so the red set next also reaches the child. That is why the child is
  // put back to white before the alpha call, or it would not count as a white child.
  red->AddChild(below, true);
  red->SetColor(kRed, false, 0);
  below->SetColor(kWhite, false, 0);
  red->SetAlpha(0x40);
  EXPECT_EQ(red->GetColor(), 0x40FF0000u);
  EXPECT_EQ(below->GetColor(), 0x40FF0000u);
}

TEST_F(Containers, SetColorWithMatchRecoloursExactlyTheMatchingNodes) {
  C3DContainer* root = Plain(1);
  C3DContainer* blue = Plain(2);
  C3DContainer* whiteBelowBlue = Plain(3);
  C3DContainer* white = Plain(4);
  root->AddChild(blue, true);
  blue->AddChild(whiteBelowBlue, true);
  root->AddChild(white, true);
  blue->SetColor(kBlue, false, 0);
  EXPECT_EQ(whiteBelowBlue->GetColor(), kBlue);  // unconditional: the whole visible subtree
  // Restores white below the blue node, which gives the matching call a target behind a node that
  // does not match.
  whiteBelowBlue->SetColor(kWhite, false, 0);

  // Only nodes whose colour equals the third argument change. With the second argument false, as
  // in the calls above, that colour is not compared.
  root->SetColor(kRed, true, kWhite);
  EXPECT_EQ(root->GetColor(), kRed);
  EXPECT_EQ(blue->GetColor(), kBlue);
  // A node that keeps its colour still passes the call on.
  EXPECT_EQ(whiteBelowBlue->GetColor(), kRed);
  EXPECT_EQ(white->GetColor(), kRed);
}

// ---- hit tests and searches ----

TEST_F(Containers, HitTestIsInsideTheMarginsBordersExcluded) {
  C3DContainer* c = At(1, 100.0f, 100.0f, 0.0f);
  // The margins run left, top, right, bottom. Around (100, 100) they give a box from x 90 to 130
  // and from y 80 to 140, and a point exactly on one of those four lines misses.
  c->SetMargins(10.0f, 20.0f, 30.0f, 40.0f);
  c->UpdateWorld();
  struct Case {
    float x, y;
    BOOL hit;
  } cases[] = {
      {100.0f, 100.0f, TRUE}, {90.5f, 80.5f, TRUE},  {129.5f, 139.5f, TRUE}, {90.0f, 100.0f, FALSE},
      {130.0f, 100.0f, FALSE}, {100.0f, 80.0f, FALSE}, {100.0f, 140.0f, FALSE}, {200.0f, 200.0f, FALSE},
  };
  for (const Case& k : cases) {
    const float point[2] = {k.x, k.y};
    EXPECT_EQ(c->HitTest(point), k.hit) << k.x << " " << k.y;
  }
  float m[4];
  c->GetMargins(m);
  EXPECT_EQ(m[0], 10.0f);
  EXPECT_EQ(m[3], 40.0f);
  // Without margins the box shrinks to the node's own point. As borders do not count as inside,
  // even that point misses.
  EXPECT_EQ(c->ClearMargins(), RESULT_OK);
  const float centre[2] = {100.0f, 100.0f};
  EXPECT_FALSE(c->HitTest(centre));
}

TEST_F(Containers, FindAtPrefersTheLastDrawnAndSkipsHiddenNodes) {
  // The boxes in world units are: root -1000 to 1000, first 30 to 70, second 40 to 80, insideFirst
  // 53 to 57 and hiddenOnTop 10 to 110, the same in x and y.
  C3DContainer* root = At(1, 0.0f, 0.0f, 1000.0f);
  C3DContainer* first = At(2, 50.0f, 50.0f, 20.0f);
  C3DContainer* second = At(3, 60.0f, 60.0f, 20.0f);
  C3DContainer* insideFirst = At(4, 5.0f, 5.0f, 2.0f);
  C3DContainer* hiddenOnTop = At(5, 60.0f, 60.0f, 50.0f);
  root->AddChild(first, true);
  first->AddChild(insideFirst, true);
  root->AddChild(second, true);
  root->AddChild(hiddenOnTop, false);
  root->UpdateWorld();

  // (55, 55) lies in all five boxes. The hidden node is passed over, and second wins because it
  // was added after first, although insideFirst is deeper in the tree.
  const float overlap[2] = {55.0f, 55.0f};
  EXPECT_EQ(root->FindAt(overlap), second);
  // A node's subtree is searched before the node itself.
  const float onInside[2] = {55.5f, 55.5f};
  // The search starts at first, so its sibling second is not considered here.
  EXPECT_EQ(first->FindAt(onInside), insideFirst);
  // 35 is inside first, which begins at 30, but outside second, which begins at 40.
  const float onlyFirst[2] = {35.0f, 35.0f};
  EXPECT_EQ(root->FindAt(onlyFirst), first);
  const float onlyRoot[2] = {-500.0f, 500.0f};
  EXPECT_EQ(root->FindAt(onlyRoot), root);
  const float nowhere[2] = {5000.0f, 0.0f};
  EXPECT_EQ(root->FindAt(nowhere), nullptr);

  hiddenOnTop->SetVisible(true);
  // The update is needed as well as the flag. Until then the node is still at (0, 0), where its
  // box ends at 50 and does not contain 55.
  root->UpdateWorld();
  EXPECT_EQ(root->FindAt(overlap), hiddenOnTop);
}

TEST_F(Containers, FindByIdIsDepthFirstAndSeesHiddenNodes) {
  C3DContainer* root = Plain(7);
  C3DContainer* a = Plain(1);
  // This node and its parent's sibling b share the id 9, so the result tells depth first from
  // level by level: the latter would find b first.
  C3DContainer* aChild = Plain(9);
  C3DContainer* b = Plain(9);
  C3DContainer* hidden = Plain(0x123456);
  root->AddChild(a, true);
  a->AddChild(aChild, true);
  root->AddChild(b, true);
  root->AddChild(hidden, false);

  EXPECT_EQ(root->FindById(9), aChild);  // the first child's subtree comes before the second child
  EXPECT_EQ(root->FindById(1), a);
  EXPECT_EQ(root->FindById(7), root);
  EXPECT_EQ(root->FindById(0x123456), hidden);
  // 0xFF123456 masked with 0xFFFFFF is 0x123456, the id of the hidden node.
  EXPECT_EQ(root->FindById(0xFF123456), hidden);  // only the low 24 bits count
  EXPECT_EQ(root->FindById(42), nullptr);
}

TEST_F(Containers, ChildBoundsSpanThePositionsOfVisibleChildrenOfTheTag) {
  C3DContainer* root = At(1, 10.0f, 20.0f, 0.0f);
  root->UpdateWorld();
  float out[4];
  // The result is min x, min y, max x, max y. With no child to count, it collapses to the node's
  // own position.
  root->GetChildBounds(out, kContainerPlain);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{10.0f, 20.0f, 10.0f, 20.0f}));

  C3DContainer* left = At(2, -5.0f, 3.0f, 0.0f);
  C3DContainer* right = At(3, 40.0f, -8.0f, 0.0f);
  C3DContainer* hidden = At(4, 500.0f, 500.0f, 0.0f);
  C3DContainerText* text = r->CreateContainerText(5, false);
  Vector3 far = {-300.0f, -300.0f, 0.0f};
  text->SetTranslation(&far);
  root->AddChild(left, true);
  root->AddChild(right, true);
  root->AddChild(hidden, false);
  root->AddChild(text, true);
  root->UpdateWorld();
  root->GetChildBounds(out, kContainerPlain);
  // The left child is at (5, 23) and the right one at (50, 12). The hidden child and the text
  // child, which has another tag, leave no trace in the result.
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{5.0f, 12.0f, 50.0f, 23.0f}));
  root->GetChildBounds(out, kContainerText);
  // The one text child is at (-290, -280), yet the maximum is (10, 20), the root's own position.
  // The bounds start from the node itself and grow towards the children.
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{-290.0f, -280.0f, 10.0f, 20.0f}));
}

// ---- links ----

TEST_F(Containers, ANodeCannotBePutBelowItself) {
  C3DContainer* root = Plain(1);
  C3DContainer* child = Plain(2);
  C3DContainer* grandchild = Plain(3);
  ASSERT_EQ(root->AddChild(child, true), RESULT_OK);
  ASSERT_EQ(child->AddChild(grandchild, true), RESULT_OK);

  // The three refusals cover the node itself, a node two levels up and the direct parent.
  EXPECT_EQ(root->AddChild(root, true), RESULT_FAIL);
  EXPECT_EQ(grandchild->AddChild(root, true), RESULT_FAIL);
  EXPECT_EQ(grandchild->AddChild(child, false), RESULT_FAIL);
  // A refused call must leave no half-made link: the counts and child lists are as before, and the
  // false passed with child has not hidden it.
  EXPECT_EQ(root->GetParentRefs(), 0);
  EXPECT_EQ(child->GetParentRefs(), 1);
  EXPECT_EQ(grandchild->GetChildren()->GetCount(), 0u);
  EXPECT_TRUE(child->IsVisible());
  EXPECT_EQ(child->GetRoot(), root);

  // Sharing a node between two branches is no cycle.
  C3DContainer* other = Plain(4);
  root->AddChild(other, true);
  EXPECT_EQ(other->AddChild(grandchild, true), RESULT_OK);
  EXPECT_EQ(grandchild->GetParentRefs(), 2);
  // The grandchild now hangs below both child and other. The cycle check must find it under its
  // second parent too, not only under the first.
  EXPECT_EQ(grandchild->AddChild(other, true), RESULT_FAIL);
  root->UpdateWorld();
  root->SetAlpha(10);
  // Alpha 10 arrives although the node is reached by two paths. After the first visit it is no
  // longer plain white, and the second must not spoil it.
  EXPECT_EQ(grandchild->GetAlpha(), 10);
}

TEST_F(Containers, AChildListedTwiceEndsEveryWalk) {
  C3DContainer* root = Plain(1);
  C3DContainer* twice = Plain(2);
  C3DContainer* leaf = Plain(3);
  twice->AddChild(leaf, true);
  // The second listing is accepted and counted like the first. The calls that follow each go down
  // the tree, and the test gets past them only if every walk comes to an end.
  ASSERT_EQ(root->AddChild(twice, true), RESULT_OK);
  ASSERT_EQ(root->AddChild(twice, true), RESULT_OK);
  root->SetVisible(true);
  root->SetRoot(root);
  root->SetColor(kRed, false, 0);
  root->UpdateWorld();
  root->Render();
  EXPECT_EQ(leaf->GetColor(), kRed);
  // One call takes away one listing, so two calls are needed before the parent count is back to 0.
  EXPECT_EQ(root->RemoveChild(twice), RESULT_OK);
  EXPECT_EQ(root->RemoveChild(twice), RESULT_OK);
  EXPECT_EQ(twice->GetParentRefs(), 0);
}

TEST_F(Containers, RemoveChildOfAStrangerChangesNothing) {
  C3DContainer* parent = Plain(1);
  C3DContainer* child = Plain(2);
  C3DContainer* stranger = Plain(3);
  C3DContainer* strangersParent = Plain(4);
  parent->AddChild(child, true);
  strangersParent->AddChild(stranger, true);

  // The stranger does have a parent, just not this one. The child list has to be checked before
  // the stranger's count or root is touched.
  EXPECT_EQ(parent->RemoveChild(stranger), RESULT_FAIL);
  EXPECT_EQ(parent->RemoveChild(parent), RESULT_FAIL);
  EXPECT_EQ(parent->RemoveChild(nullptr), RESULT_FAIL);
  EXPECT_EQ(parent->GetChildren()->GetCount(), 1u);
  EXPECT_EQ(stranger->GetParentRefs(), 1);
  EXPECT_EQ(stranger->GetRoot(), strangersParent);

  EXPECT_EQ(parent->RemoveChild(child), RESULT_OK);
  // A node cut loose becomes its own root and its own owner, so neither pointer leads back into
  // the old tree.
  EXPECT_EQ(child->GetRoot(), child);
  EXPECT_EQ(child->GetOwner(), child);
  EXPECT_EQ(child->GetParentRefs(), 0);
}

TEST_F(Containers, OwnerFlaggedNodesStartGroupsOfTheirOwn) {
  C3DContainer* dialog = Plain(1);
  C3DContainer* panel = Plain(2);
  C3DContainer* button = Plain(3, true);
  C3DContainer* label = Plain(4);
  C3DContainer* inButton = Plain(5);
  // The inner node joins the button before the button joins the dialog. Its root must therefore be
  // renewed through the subtree when the button is attached.
  button->AddChild(inButton, true);
  dialog->AddChild(panel, true);
  panel->AddChild(label, true);
  EXPECT_EQ(label->GetOwner(), dialog);

  panel->AddChild(button, true);
  EXPECT_TRUE(button->IsOwner());
  // The group is counted at the dialog, which owns the panel, and not at the panel the button was
  // added to.
  EXPECT_EQ(dialog->GetOwnedGroups(), 1);
  EXPECT_EQ(button->GetOwner(), button);
  EXPECT_EQ(inButton->GetOwner(), button);
  // Root and owner part here: the root goes up to the top of the tree, while the owner stops at
  // the nearest flagged node.
  EXPECT_EQ(inButton->GetRoot(), dialog);
  inButton->NotifyOwner();  // the walk up the owners ends

  EXPECT_EQ(panel->RemoveChild(button), RESULT_OK);
  EXPECT_EQ(dialog->GetOwnedGroups(), 0);
  // After the removal the button heads its own tree, and the nodes below it have to follow.
  EXPECT_EQ(inButton->GetRoot(), button);
  EXPECT_EQ(r->ClearContainer(panel), RESULT_OK);
  EXPECT_EQ(panel->GetChildren()->GetCount(), 0u);
}

TEST_F(Containers, DeletingOneParentKeepsASharedChildDrawableUnderTheOther) {
  C3DContainer* first = Plain(1);
  C3DContainer* second = Plain(2);
  C3DContainerText* shared = r->CreateContainerText(3, false);
  C3DContainer* firstOnly = Plain(4);
  first->AddChild(shared, true);
  first->AddChild(firstOnly, true);
  second->AddChild(shared, true);
  std::vector<std::u16string> drawn;
  // A lambda without captures converts to the plain function pointer the callback needs. What it
  // writes to comes through the user pointer set below.
  shared->SetDrawCallback([](const float*, DWORD, const float*, WORD, const WCHAR* text, void* user) {
    static_cast<std::vector<std::u16string>*>(user)->push_back(text);
  });
  shared->SetUserData(&drawn);
  ASSERT_EQ(shared->SetText(u"kept"), RESULT_OK);

  EXPECT_EQ(r->DeleteContainer(first), RESULT_OK);
  // Of the four nodes, first and firstOnly are gone. The shared node stays because second still
  // refers to it.
  EXPECT_EQ(r->GetContainerList()->GetCount(), 2u);
  EXPECT_EQ(shared->GetParentRefs(), 1);
  EXPECT_EQ(second->FindById(3), shared);
  EXPECT_EQ(second->FindById(4), nullptr);
  second->UpdateWorld();
  second->Render();
  EXPECT_EQ(drawn, (std::vector<std::u16string>{u"kept"}));

  EXPECT_EQ(r->DeleteContainer(second), RESULT_OK);
  // With its last parent gone, the shared node is deleted too, which brings the list to zero.
  EXPECT_EQ(r->GetContainerList()->GetCount(), 0u);
}

// ---- drawing ----

struct TextCall {
  float position[3];
  DWORD color;
  float scale[2];
  WORD flags;
  std::u16string text;
};

// The user pointer must be a vector of TextCall, as nothing checks the cast. Values and text are
// copied, so a record does not depend on the arguments after the callback returns, and text must
// not be null.
void RecordText(const float* position, DWORD color, const float* scale, WORD flags, const WCHAR* text, void* user) {
  TextCall call = {{position[0], position[1], position[2]}, color, {scale[0], scale[1]}, flags, text};
  static_cast<std::vector<TextCall>*>(user)->push_back(call);
}

TEST_F(Containers, TextIsDrawnThroughTheOwnerCallbackInTreeOrder) {
  std::vector<TextCall> calls;
  C3DContainerText* title = r->CreateContainerText(1, false);
  C3DContainerText* line = r->CreateContainerText(2, false);
  C3DContainerText* hidden = r->CreateContainerText(3, false);
  C3DContainerText* silent = r->CreateContainerText(4, false);  // no callback: draws nothing
  for (C3DContainerText* c : {title, line, hidden}) {
    c->SetDrawCallback(RecordText);
    c->SetUserData(&calls);
  }
  title->AddChild(line, true);
  title->AddChild(hidden, false);
  title->AddChild(silent, true);
  silent->SetText(u"never");
  Vector3 at = {100.0f, 200.0f, 0.5f};
  title->SetTranslation(&at);
  title->Scale(2.0f, 3.0f, 1.0f);
  Vector3 below = {0.0f, 10.0f, 0.0f};
  line->SetTranslation(&below);
  // The text scale is multiplied by the node's world scale (2, 3). The title is drawn with 0.5 * 2
  // = 1 and 0.25 * 3 = 0.75, the line with 2 and 3.
  title->SetTextScale(0.5f, 0.25f);
  line->SetTextScale(1.0f, 1.0f);
  title->SetDrawFlags(0x0C);
  // The title's colour goes down to its visible children, so the line's own blue has to be set
  // after it.
  title->SetColor(kRed, false, 0);
  line->SetColor(kBlue, false, 0);
  const WCHAR caller[] = u"Title";
  // This keeps the caller's pointer, which GetText gives back below, so the array must outlive its
  // use. SetText makes a copy instead.
  title->SetTextPointer(caller);
  ASSERT_EQ(line->SetText(u"Line"), RESULT_OK);
  ASSERT_EQ(hidden->SetText(u"Hidden"), RESULT_OK);
  title->SetValue(77);

  title->UpdateWorld();
  title->Render();
  // Four nodes carry the tree, but one is hidden and one has no callback.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, u"Title");
  EXPECT_EQ(std::vector<float>(calls[0].position, calls[0].position + 3), (std::vector<float>{100.0f, 200.0f, 0.5f}));
  EXPECT_EQ(calls[0].color, kRed);
  EXPECT_FLOAT_EQ(calls[0].scale[0], 1.0f);
  EXPECT_FLOAT_EQ(calls[0].scale[1], 0.75f);
  EXPECT_EQ(calls[0].flags, 0x0C);
  EXPECT_EQ(calls[1].text, u"Line");
  EXPECT_FLOAT_EQ(calls[1].position[0], 100.0f);
  // The title's y scale acts on the line's offset: 200 + 3 * 10 = 230.
  EXPECT_FLOAT_EQ(calls[1].position[1], 230.0f);
  EXPECT_FLOAT_EQ(calls[1].scale[0], 2.0f);
  EXPECT_FLOAT_EQ(calls[1].scale[1], 3.0f);
  EXPECT_EQ(calls[1].color, kBlue);
  EXPECT_EQ(title->GetValue(), 77);
  EXPECT_EQ(title->GetText(), caller);

  // An outside matrix gives the position; the scale still comes from each node's world matrix.
  calls.clear();
  Matrix4 outside;
  t.data->math->Identity(&outside);
  t.data->math->SetTranslationXYZ(&outside, -4.0f, 8.0f, 0.0f);
  title->RenderWithMatrix(&outside);
  ASSERT_EQ(calls.size(), 2u);
  for (const TextCall& c : calls) {
    // Both texts land on the same point, so the line's offset of 10 is not added to an outside
    // matrix.
    EXPECT_EQ(c.position[0], -4.0f);
    EXPECT_EQ(c.position[1], 8.0f);
  }
  EXPECT_FLOAT_EQ(calls[0].scale[0], 1.0f);
  EXPECT_FLOAT_EQ(calls[1].scale[1], 3.0f);

  // Replacing an owned text frees it; the caller's text is never freed.
  ASSERT_EQ(title->SetText(u"Copy"), RESULT_OK);
  EXPECT_NE(title->GetText(), caller);
  line->SetTextPointer(caller);
  EXPECT_EQ(line->GetText(), caller);
  EXPECT_EQ(title->SetText(nullptr), RESULT_OK);
  calls.clear();
  title->Render();
  ASSERT_EQ(calls.size(), 1u);  // a node without text draws nothing, its children still do
  // This is the line, not the title: the line was pointed at the caller's array above, and the
  // title now has no text.
  EXPECT_EQ(calls[0].text, u"Title");
}

// A mesh that notes the placement and colour it is drawn with.
class PlacementSpy : public TestObject {
 public:
  PlacementSpy(WorldData* worldData, TestRenderer* owner) : TestObject(worldData, owner, kObjectVertexLit) {}
  // The note is taken before the base class draws, while the container's matrix and colour are
  // still in place on the mesh.
  void Render() override {
    Note();
    TestObject::Render();
  }
  void RenderGroup(UINT group) override {
    Note();
    TestObject::RenderGroup(group);
  }
  void Note() {
    Matrix4* m = GetMatrix();
    // Element 12 is the x translation. A mesh without a matrix is noted as -1, so it shows up in
    // the comparison.
    drawnAt.push_back(m ? (*m)[12] : -1.0f);
    drawnColor.push_back(GetColor());
  }
  std::vector<float> drawnAt;
  std::vector<DWORD> drawnColor;
};

TEST_F(Containers, ObjectContainersDrawTheirMeshOrGroupWithTexture) {
  PlacementSpy mesh(t.data, r);
  ASSERT_EQ(mesh.Init(), RESULT_OK);
  ASSERT_EQ(mesh.Create(2, 8, 12), RESULT_OK);
  mesh.Lock();
  // The two groups split the mesh evenly: vertices 0 to 3 with indices 0 to 5, then vertices 4 to
  // 7 with indices 6 to 11.
  mesh.SetGroup(0, 0, 4, 0, 6, 2, 1, 1, 10);
  mesh.SetGroup(1, 4, 4, 6, 6, 2, 1, 1, 11);
  mesh.Unlock(0);
  const BYTE pixels[] = {1, 2, 3, 4};
  C3DTexture* texture = r->MakeTextureFromAddress(0, 82, pixels, sizeof pixels, u"button.png");
  ASSERT_NE(texture, nullptr);

  C3DContainer* root = At(1, 30.0f, 0.0f, 0.0f);
  C3DContainerObject* whole = r->CreateContainerObject(2, false);
  C3DContainerObject* group = r->CreateContainerObject(3, false);
  C3DContainerObject* empty = r->CreateContainerObject(4, false);
  C3DContainerObject* outOfRange = r->CreateContainerObject(5, false);
  Vector3 offset = {5.0f, 0.0f, 0.0f};
  group->SetTranslation(&offset);
  whole->SetObject(&mesh);
  whole->SetTexture(texture);
  group->SetObject(&mesh);
  group->SetGroup(1);
  outOfRange->SetObject(&mesh);
  // The mesh has groups 0 and 1, so 2 is the first number out of range. This container and the one
  // without a mesh must draw nothing.
  outOfRange->SetGroup(2);
  root->AddChild(whole, true);
  root->AddChild(group, true);
  root->AddChild(empty, true);
  root->AddChild(outOfRange, true);
  root->SetAlpha(0x20);
  EXPECT_EQ(group->GetGroup(), 1);
  EXPECT_EQ(whole->GetObject(), &mesh);
  EXPECT_EQ(whole->GetTexture(), texture);

  root->UpdateWorld();
  // Drops what creating the mesh and the texture may have logged, so the exact comparison below
  // sees the draw alone.
  r->ClearCalls();
  root->Render();
  EXPECT_EQ(r->Calls(), (std::vector<std::string>{"Render 2", "DrawPrimitives 10 0 2 1 1", "DrawPrimitives 11 6 2 1 1",
                                                  "DrawPrimitives 11 6 2 1 1"}));
  // The first container gives three notes at 30, one for Render and one for each group it goes on
  // to draw. The second draws group 1 alone, at 30 + 5 = 35.
  EXPECT_EQ(mesh.drawnAt, (std::vector<float>{30.0f, 30.0f, 30.0f, 35.0f}));
  EXPECT_EQ(mesh.drawnColor.front(), 0x20FFFFFFu);
  EXPECT_EQ(mesh.GetStageTexture(0, 0), texture);
  // The second container has no texture of its own and draws group 1 last, yet the texture set by
  // the first one is still there.
  EXPECT_EQ(mesh.GetStageTexture(1, 0), texture);
  // The mesh does not keep pointing into a container after its draw.
  EXPECT_EQ(mesh.GetMatrix(), mesh.UseOwnMatrix());

  mesh.drawnAt.clear();
  Matrix4 outside;
  t.data->math->Identity(&outside);
  t.data->math->SetTranslationXYZ(&outside, -9.0f, 0.0f, 0.0f);
  group->RenderWithMatrix(&outside);
  EXPECT_EQ(mesh.drawnAt, (std::vector<float>{-9.0f}));

  // Deleting the texture clears it from the containers that hold it.
  mesh.ReleaseTextures(0);
  EXPECT_EQ(r->DeleteTexture(texture, 1), RESULT_OK);
  EXPECT_EQ(whole->GetTexture(), nullptr);
  EXPECT_EQ(mesh.Release(), RESULT_OK);
}

}  // namespace
