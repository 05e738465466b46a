// Behaviour shared by the option pages. The program reads a page through the
// attributes its elements carry: check boxes and radio buttons keep
// "ischecked" in step with their state, list choices keep "isselected", and
// a submit records whether the form is valid in the "value" of #is_validated.
// A page may define zovaValidate(), which shows its own messages and answers
// true when the form may be taken.
function zovaSyncChecks() {
  $("input[type=checkbox], input[type=radio]").each(function () {
    $(this).attr("ischecked", this.checked ? "true" : "false");
  });
}

function zovaSelectChoice(item) {
  $(item).closest("ul").children("li").attr("isselected", "false");
  $(item).attr("isselected", "true");
  $(item).trigger("zova:choice");
}

function zovaShowError(text) {
  $("#form_error").text(text);
}

$(function () {
  zovaSyncChecks();
  $(document).on("change", "input[type=checkbox], input[type=radio]", zovaSyncChecks);
  $(document).on("click", "ul.choices li", function () { zovaSelectChoice(this); });
  $("form").on("submit", function (e) {
    e.preventDefault();
    zovaSyncChecks();
    zovaShowError("");
    var valid = (typeof zovaValidate === "function") ? zovaValidate() : true;
    $("#is_validated").attr("value", valid ? "true" : "false");
    return false;
  });
});
