#pragma once
// TStringList: the program's one list of strings. Ordered lines, each with an
// optional object; Name=Value access; an optional sorted mode with a rule for
// duplicates; comma/delimited text with quoting; file load and save.
//
// Objects: an item may carry a non-owning link (AddObject(s, T*)) or an owned
// object (AddObject(s, std::unique_ptr<T>)); owned objects are deleted with
// their item. Read an object back with Objects<T>(i) using the same T it was
// stored with. A copy of a list links to the same objects without owning them.
//
// Comparisons: CaseSensitive is false by default; case-insensitive compares
// fold the letters A to Z only. Sorting orders bytes (unsigned).

#include <cstdint>
#include <functional>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace zova {

enum TDuplicates { dupIgnore, dupAccept, dupError };

namespace detail {
// One line's object: a link, or an owned object deleted with the line.
struct TStringListObjectSlot {
  void* Ptr = nullptr;
  const std::type_info* Type = nullptr;
  void (*Deleter)(void*) = nullptr;

  TStringListObjectSlot() = default;
  TStringListObjectSlot(const TStringListObjectSlot&) = delete;
  TStringListObjectSlot& operator=(const TStringListObjectSlot&) = delete;
  TStringListObjectSlot(TStringListObjectSlot&& o) noexcept : Ptr(o.Ptr), Type(o.Type), Deleter(o.Deleter) {
    o.Release();
  }
  TStringListObjectSlot& operator=(TStringListObjectSlot&& o) noexcept {
    if (this != &o) {
      Reset();
      Ptr = o.Ptr;
      Type = o.Type;
      Deleter = o.Deleter;
      o.Release();
    }
    return *this;
  }
  ~TStringListObjectSlot() { Reset(); }

  template <class T>
  static TStringListObjectSlot Link(T* p) {
    TStringListObjectSlot s;
    s.Ptr = const_cast<void*>(static_cast<const void*>(p));
    s.Type = p ? &typeid(T) : nullptr;
    return s;
  }
  template <class T>
  static TStringListObjectSlot Own(std::unique_ptr<T> p) {
    TStringListObjectSlot s;
    if (p) {
      s.Type = &typeid(T);
      s.Ptr = p.release();
      s.Deleter = [](void* q) { delete static_cast<T*>(q); };
    }
    return s;
  }
  // A non-owning copy.
  TStringListObjectSlot LinkCopy() const {
    TStringListObjectSlot s;
    s.Ptr = Ptr;
    s.Type = Type;
    return s;
  }
  void Release() {
    Ptr = nullptr;
    Type = nullptr;
    Deleter = nullptr;
  }
  void Reset() {
    if (Deleter && Ptr) Deleter(Ptr);
    Release();
  }
};

struct TStringListItem {
  std::string S;
  TStringListObjectSlot O;
};
}  // namespace detail

class TStringList {
 public:
  // Comparison used by CustomSort: < 0, 0, > 0 for lines Index1, Index2.
  using TStringListSortCompare = std::function<int(const TStringList& List, int32_t Index1, int32_t Index2)>;

  TStringList() = default;
  TStringList(std::initializer_list<std::string> Lines);
  explicit TStringList(const std::vector<std::string>& Lines);
  TStringList(const TStringList& Other);
  TStringList& operator=(const TStringList& Other);
  TStringList(TStringList&& Other) noexcept = default;
  TStringList& operator=(TStringList&& Other) noexcept = default;
  ~TStringList() = default;

  // ---- Content ----
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  void Reserve(int32_t Capacity) { FItems.reserve(static_cast<size_t>(Capacity < 0 ? 0 : Capacity)); }

  const std::string& Get(int32_t Index) const;
  const std::string& Strings(int32_t Index) const { return Get(Index); }
  const std::string& operator[](int32_t Index) const { return Get(Index); }
  // Replaces line Index; not allowed on a sorted list.
  void Put(int32_t Index, const std::string& S);

  // Adds S (at its sorted place when Sorted, obeying Duplicates) and returns
  // its index. With dupIgnore a duplicate is not added and the index of the
  // existing line is returned.
  int32_t Add(const std::string& S);
  int32_t AddPair(const std::string& Name, const std::string& Value);
  template <class T>
  int32_t AddObject(const std::string& S, T* Link) {
    return AddWithSlot(S, TObjectSlot::Link(Link));
  }
  template <class T>
  int32_t AddObject(const std::string& S, std::unique_ptr<T> Owned) {
    return AddWithSlot(S, TObjectSlot::Own(std::move(Owned)));
  }
  void AddStrings(const TStringList& Other);
  void AddStrings(const std::vector<std::string>& Lines);

  // Insert at Index (0..Count); not allowed on a sorted list.
  void Insert(int32_t Index, const std::string& S);
  template <class T>
  void InsertObject(int32_t Index, const std::string& S, T* Link) {
    InsertWithSlot(Index, S, TObjectSlot::Link(Link));
  }
  template <class T>
  void InsertObject(int32_t Index, const std::string& S, std::unique_ptr<T> Owned) {
    InsertWithSlot(Index, S, TObjectSlot::Own(std::move(Owned)));
  }

  void Delete(int32_t Index);
  void Clear();
  void Exchange(int32_t Index1, int32_t Index2);
  // Moves line CurIndex (with its object) to NewIndex.
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Replaces the content by a copy of Other's lines and object links.
  void Assign(const TStringList& Other);
  bool Equals(const TStringList& Other) const;

  std::vector<std::string> ToVector() const;
  void BeginUpdate() {}
  void EndUpdate() {}

  // ---- Objects ----
  const void* ObjectPtr(int32_t Index) const { return Slot(Index).Ptr; }
  void* ObjectPtr(int32_t Index) { return Slot(Index).Ptr; }
  bool HasObject(int32_t Index) const { return Slot(Index).Ptr != nullptr; }
  bool OwnsObject(int32_t Index) const { return Slot(Index).Deleter != nullptr; }
  // The object of line Index as T*; nullptr when none. Throws when it was
  // stored as another type.
  template <class T>
  T* Objects(int32_t Index) const {
    const TObjectSlot& s = Slot(Index);
    if (!s.Ptr) return nullptr;
    CheckType(Index, s, typeid(T));
    return static_cast<T*>(s.Ptr);
  }
  template <class T>
  void SetObject(int32_t Index, T* Link) {
    Slot(Index) = TObjectSlot::Link(Link);
  }
  template <class T>
  void SetObject(int32_t Index, std::unique_ptr<T> Owned) {
    Slot(Index) = TObjectSlot::Own(std::move(Owned));
  }
  // Hands an owned object over to the caller; the line keeps no object.
  template <class T>
  std::unique_ptr<T> ExtractObject(int32_t Index) {
    TObjectSlot& s = Slot(Index);
    if (!s.Ptr) return nullptr;
    CheckType(Index, s, typeid(T));
    if (!s.Deleter) ThrowNotOwned(Index);
    std::unique_ptr<T> result(static_cast<T*>(s.Ptr));
    s.Release();
    return result;
  }
  // Index of the first line whose object is Ptr; -1 when none.
  int32_t IndexOfObject(const void* Ptr) const;

  // ---- Searching ----
  int32_t IndexOf(std::string_view S) const;
  // Binary search of a sorted list: true when found; Index is the position of
  // the match or where S would go.
  bool Find(std::string_view S, int32_t& Index) const;
  bool Contains(std::string_view S) const { return IndexOf(S) >= 0; }

  // ---- Name=Value ----
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char C) { FNameValueSeparator = C; }
  // The text before the first separator; empty when the line has none.
  std::string Names(int32_t Index) const;
  // The text after the first separator of the line named Name; empty when none.
  std::string Values(std::string_view Name) const;
  // Sets the value of Name (adding the line when missing); an empty Value
  // deletes the line.
  void SetValue(std::string_view Name, std::string_view Value);
  std::string ValueFromIndex(int32_t Index) const;
  void SetValueFromIndex(int32_t Index, std::string_view Value);
  int32_t IndexOfName(std::string_view Name) const;

  // ---- Sorting ----
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  void Sort();
  // Sorts by Compare (the list is unchanged while Compare runs); turns Sorted off.
  void CustomSort(const TStringListSortCompare& Compare);
  // Compares two strings under this list's case rule.
  int CompareStrings(std::string_view A, std::string_view B) const;

  // ---- Text forms ----
  // Every line followed by LineBreak ("\n").
  std::string Text() const;
  // Replaces the content by the lines of Value, broken at LF, CR or CR LF.
  void SetText(std::string_view Value);
  const std::string& LineBreak() const { return FLineBreak; }
  void SetLineBreak(std::string Value) { FLineBreak = std::move(Value); }

  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char C) { FDelimiter = C; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char C) { FQuoteChar = C; }
  // When false, blanks and control characters also separate items.
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
  // Items joined by Delimiter; an item holding a blank, control character,
  // the quote or the delimiter is quoted with inner quotes doubled.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view Value);
  // DelimitedText with "," and '"', whatever the current settings.
  std::string CommaText() const;
  void SetCommaText(std::string_view Value);

  // ---- Files ----
  // Raise EFileError when the file cannot be read or written.
  void LoadFromFile(const std::string& FileName);
  // Replaces the file safely (platform/replace_file.h): a failed save leaves
  // the old file as it was, and the error names the file and the reason.
  void SaveToFile(const std::string& FileName) const;
  void LoadFromStream(std::istream& In);
  void SaveToStream(std::ostream& Out) const;

  // ---- Iteration over the lines ----
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;
    const_iterator() = default;
    reference operator*() const { return FIt->S; }
    pointer operator->() const { return &FIt->S; }
    const_iterator& operator++() {
      ++FIt;
      return *this;
    }
    const_iterator operator++(int) {
      auto t = *this;
      ++FIt;
      return t;
    }
    const_iterator& operator--() {
      --FIt;
      return *this;
    }
    const_iterator& operator+=(difference_type n) {
      FIt += n;
      return *this;
    }
    const_iterator operator+(difference_type n) const {
      auto t = *this;
      t.FIt += n;
      return t;
    }
    difference_type operator-(const const_iterator& o) const { return FIt - o.FIt; }
    reference operator[](difference_type n) const { return FIt[n].S; }
    bool operator==(const const_iterator& o) const { return FIt == o.FIt; }
    auto operator<=>(const const_iterator& o) const { return FIt <=> o.FIt; }

   private:
    friend class TStringList;
    using TBase = std::vector<detail::TStringListItem>::const_iterator;
    explicit const_iterator(TBase It) : FIt(It) {}
    TBase FIt;
  };
  const_iterator begin() const { return const_iterator(FItems.cbegin()); }
  const_iterator end() const { return const_iterator(FItems.cend()); }

 private:
  using TObjectSlot = detail::TStringListObjectSlot;
  using TItem = detail::TStringListItem;

  int32_t AddWithSlot(const std::string& S, TObjectSlot Slot);
  void InsertWithSlot(int32_t Index, const std::string& S, TObjectSlot Slot);
  void InsertItem(int32_t Index, const std::string& S, TObjectSlot Slot);
  void CheckIndex(int32_t Index) const;
  void CheckNotSorted() const;
  const TObjectSlot& Slot(int32_t Index) const;
  TObjectSlot& Slot(int32_t Index);
  static void CheckType(int32_t Index, const TObjectSlot& S, const std::type_info& Wanted);
  [[noreturn]] static void ThrowNotOwned(int32_t Index);
  std::string NameOf(const std::string& Line) const;
  std::string JoinDelimited(char Delim, char Quote, bool Strict) const;
  void SplitDelimited(std::string_view Value, char Delim, char Quote, bool Strict);

  std::vector<TItem> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  char FNameValueSeparator = '=';
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
  std::string FLineBreak = "\n";
};

}  // namespace zova
