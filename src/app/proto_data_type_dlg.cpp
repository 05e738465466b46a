/*
 * Builds a small modal dialog in code: a prompt, a combo box filled from ProtoDataTypeItems and an
 * OK button that accepts. The answer is the combo box's row, so callers depend on the order of
 * that list.
 */
#include "app/proto_data_type_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/proto_data_type.h"
#include "app/shell/menu_enabling.h"
#include "common/taxon_names.h"

namespace zova {

TProtoDataTypeDlg* ProtoDataTypeDlg = nullptr;

TProtoDataTypeDlg::TProtoDataTypeDlg(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("ProtoDataTypeDlg"));
  setWindowTitle(QString::fromStdString(ConvertToZovaWinCaption("Prototyper Data Type")));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(
      QStringLiteral("The ZOVA prototyper requires that the data input file type be specified. Please select from "
                     "the options below. "),
      this);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  FDataTypeComboBox = new QComboBox(this);
  FDataTypeComboBox->setObjectName(QStringLiteral("DataTypeComboBox"));
  for (const std::string& item : ProtoDataTypeItems()) FDataTypeComboBox->addItem(QString::fromStdString(item));
  layout->addWidget(FDataTypeComboBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkAction"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // The first dialog alive becomes the shared instance; a further one leaves the pointer as it is.
  if (!ProtoDataTypeDlg) ProtoDataTypeDlg = this;
}

TProtoDataTypeDlg::~TProtoDataTypeDlg() {
  // Only the registered dialog clears the pointer, so destroying another one does not withdraw it.
  if (ProtoDataTypeDlg == this) ProtoDataTypeDlg = nullptr;
}

int TProtoDataTypeDlg::ItemIndex() const { return FDataTypeComboBox->currentIndex(); }
// An index of -1 clears the selection, and ItemIndex then returns -1.
void TProtoDataTypeDlg::SetItemIndex(int Index) { FDataTypeComboBox->setCurrentIndex(Index); }

}  // namespace zova
