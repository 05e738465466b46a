#pragma once
// TProtoDataTypeDlg, the prototyper's question for the kind of input data
// (ProtoDataTypeDlg, made at start-up). The caller reads the chosen index
// (0 to 4, in the order of ProtoDataTypeItems) after an OK result.

#include <QDialog>

class QComboBox;

namespace zova {

class TProtoDataTypeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TProtoDataTypeDlg(QWidget* Parent = nullptr);
  ~TProtoDataTypeDlg() override;
  int ItemIndex() const;
  void SetItemIndex(int Index);
  QComboBox* DataTypeComboBox() const { return FDataTypeComboBox; }

 private:
  QComboBox* FDataTypeComboBox = nullptr;
};

// The shared instance while it exists.
extern TProtoDataTypeDlg* ProtoDataTypeDlg;

}  // namespace zova
