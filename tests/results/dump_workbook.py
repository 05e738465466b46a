#!/usr/bin/python3
"""Reads a workbook with an independent reader and prints what it holds as JSON.

    dump_workbook.py xlsx|xls|ods|csv FILE [DELIMITER]

xlsx is read with openpyxl, xls with xlrd, ods with odfpy and csv with the
csv module. The output is the same for every format:

    {"sheets": [{"name": ..., "cells": [{"r", "c", "t": "n"|"s"|"blank", "v", style...}],
                 "merges": [[r1, c1, r2, c2], ...]    (0-based, inclusive),
                 "col_widths": {"c": characters + padding, as programs store it},
                 "row_heights": {"r": points}}]}

Cell styles: bold, italic, size (points), font_color and fill ("RRGGBB" or
null), halign (general/left/center/right), valign (top/center/bottom), wrap,
rotation (0, 90 counter-clockwise, -90 clockwise, "stacked"), numfmt
("General" or the format text) and borders ({side: [style, "RRGGBB"]}).
A missing module ends the script with code 3 and a message naming it.
"""

import json
import sys


def fail_import(module, package):
    sys.stderr.write("Python module %s is missing: install the Debian package %s\n" % (module, package))
    sys.exit(3)


# --------------------------------------------------------------------------- xlsx

def dump_xlsx(path):
    try:
        import openpyxl
        from openpyxl.cell.cell import MergedCell
    except ImportError:
        fail_import("openpyxl", "python3-openpyxl")

    def rgb(color):
        if color is None or color.type != "rgb" or not isinstance(color.rgb, str):
            return None
        return color.rgb[-6:].upper()

    rotations = {0: 0, None: 0, 90: 90, 180: -90, 255: "stacked"}
    wb = openpyxl.load_workbook(path)
    sheets = []
    for ws in wb.worksheets:
        cells = []
        for (r, c), cell in sorted(ws._cells.items()):
            if isinstance(cell, MergedCell):
                continue
            v = cell.value
            entry = {"r": r - 1, "c": c - 1}
            if isinstance(v, bool):
                entry.update(t="s", v=str(v))
            elif isinstance(v, (int, float)):
                entry.update(t="n", v=float(v))
            elif v is None:
                entry.update(t="blank")
            else:
                entry.update(t="s", v=str(v))
            f = cell.font
            entry["bold"] = bool(f.b)
            entry["italic"] = bool(f.i)
            entry["size"] = float(f.sz) if f.sz else None
            entry["font_color"] = rgb(f.color)
            fill = cell.fill
            entry["fill"] = rgb(fill.fgColor) if fill is not None and fill.fill_type == "solid" else None
            al = cell.alignment
            entry["halign"] = al.horizontal or "general"
            entry["valign"] = al.vertical or "bottom"
            entry["wrap"] = bool(al.wrap_text)
            entry["rotation"] = rotations.get(al.textRotation, al.textRotation)
            entry["numfmt"] = cell.number_format
            borders = {}
            for side in ("left", "right", "top", "bottom"):
                b = getattr(cell.border, side)
                if b is not None and b.style:
                    borders[side] = [b.style, rgb(b.color)]
            entry["borders"] = borders
            cells.append(entry)
        merges = [[m.min_row - 1, m.min_col - 1, m.max_row - 1, m.max_col - 1] for m in ws.merged_cells.ranges]
        widths = {}
        for dim in ws.column_dimensions.values():
            if dim.customWidth and dim.min:
                for c in range(dim.min, dim.max + 1):
                    widths[str(c - 1)] = dim.width
        heights = {str(r - 1): dim.height for r, dim in ws.row_dimensions.items() if dim.height is not None}
        sheets.append({"name": ws.title, "cells": cells, "merges": sorted(merges),
                       "col_widths": widths, "row_heights": heights})
    return {"sheets": sheets}


# --------------------------------------------------------------------------- xls

def dump_xls(path):
    try:
        import xlrd
    except ImportError:
        fail_import("xlrd", "python3-xlrd")

    book = xlrd.open_workbook(path, formatting_info=True)

    def colour(index):
        rgb = book.colour_map.get(index)
        if rgb is None:
            return None
        return "%02X%02X%02X" % rgb

    line_styles = {1: "thin", 2: "medium", 3: "dashed", 4: "dotted", 5: "thick", 6: "double", 7: "hair"}
    hor = {0: "general", 1: "left", 2: "center", 3: "right"}
    ver = {0: "top", 1: "center", 2: "bottom"}
    rotations = {0: 0, 90: 90, 180: -90, 255: "stacked"}
    sheets = []
    for sh in book.sheets():
        cells = []
        for r in range(sh.nrows):
            for c in range(sh.row_len(r)):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                entry = {"r": r, "c": c}
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    entry.update(t="n", v=float(cell.value))
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    entry.update(t="s", v=cell.value)
                elif cell.ctype == xlrd.XL_CELL_BLANK:
                    entry.update(t="blank")
                else:
                    entry.update(t="other", v=str(cell.value))
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                entry["bold"] = bool(font.bold)
                entry["italic"] = bool(font.italic)
                entry["size"] = font.height / 20.0
                entry["font_color"] = None if font.colour_index == 0x7FFF else colour(font.colour_index)
                bg = xf.background
                entry["fill"] = colour(bg.pattern_colour_index) if bg.fill_pattern == 1 else None
                al = xf.alignment
                entry["halign"] = hor.get(al.hor_align, str(al.hor_align))
                entry["valign"] = ver.get(al.vert_align, str(al.vert_align))
                entry["wrap"] = bool(al.text_wrapped)
                entry["rotation"] = rotations.get(al.rotation, al.rotation)
                entry["numfmt"] = book.format_map[xf.format_key].format_str if xf.format_key else "General"
                borders = {}
                b = xf.border
                for side in ("left", "right", "top", "bottom"):
                    style = getattr(b, side + "_line_style")
                    if style:
                        borders[side] = [line_styles.get(style, str(style)), colour(getattr(b, side + "_colour_index"))]
                entry["borders"] = borders
                cells.append(entry)
        merges = [[rlo, clo, rhi - 1, chi - 1] for (rlo, rhi, clo, chi) in sh.merged_cells]
        widths = {str(c): info.width / 256.0 for c, info in sh.colinfo_map.items()}
        heights = {str(r): info.height / 20.0 for r, info in sh.rowinfo_map.items() if info.height_mismatch}
        sheets.append({"name": sh.name, "cells": cells, "merges": sorted(merges),
                       "col_widths": widths, "row_heights": heights})
    return {"sheets": sheets}


# --------------------------------------------------------------------------- ods

def dump_ods(path):
    try:
        from odf.opendocument import load
        from odf import teletype
    except ImportError:
        fail_import("odf", "python3-odf")

    doc = load(path)

    def attr(el, name):
        for (ns, local), value in el.attributes.items():
            if local == name:
                return value
        return None

    def local(el):
        return el.qname[1] if hasattr(el, "qname") else None

    def length_pt(text):
        units = {"pt": 1.0, "in": 72.0, "cm": 72.0 / 2.54, "mm": 72.0 / 25.4, "px": 0.75, "pc": 12.0}
        for unit, factor in units.items():
            if text.endswith(unit):
                return float(text[: -len(unit)]) * factor
        return float(text)

    # Styles by name: their property elements' attributes, merged.
    styles, number_styles = {}, {}
    for container in (doc.styles, doc.automaticstyles):
        for st in container.childNodes:
            name = attr(st, "name")
            if local(st) == "number-style":
                num = [ch for ch in st.childNodes if local(ch) == "number"]
                if num:
                    number_styles[name] = (int(attr(num[0], "decimal-places") or 0),
                                           int(attr(num[0], "min-integer-digits") or 1))
            elif local(st) == "style":
                props = {"data-style-name": attr(st, "data-style-name")}
                for ch in st.childNodes:
                    for (ns, key), value in ch.attributes.items():
                        props[key] = value
                styles[name] = props

    def hexcolour(text):
        return text[1:].upper() if text and text.startswith("#") else None

    def border(text):
        if not text or text == "none":
            return None
        parts = text.split()
        width = length_pt(parts[0])
        kind = parts[1] if len(parts) > 1 else "solid"
        colour = hexcolour(parts[2]) if len(parts) > 2 else None
        if kind in ("dashed", "dotted", "double"):
            style = kind
        elif width < 0.3:
            style = "hair"
        elif width < 1.2:
            style = "thin"
        elif width < 2.2:
            style = "medium"
        else:
            style = "thick"
        return [style, colour]

    rotations = {None: 0, "0": 0, "90": 90, "270": -90}
    sheets = []
    for table in doc.spreadsheet.childNodes:
        if local(table) != "table":
            continue
        cells, merges, widths, heights = [], [], {}, {}
        col = 0
        r = 0
        for node in table.childNodes:
            if local(node) == "table-column":
                n = int(attr(node, "number-columns-repeated") or 1)
                st = styles.get(attr(node, "style-name"))
                for k in range(n):
                    if st and st.get("column-width"):
                        widths[str(col + k)] = length_pt(st["column-width"]) / 0.75 / 7.0
                col += n
            elif local(node) == "table-row":
                nrows = int(attr(node, "number-rows-repeated") or 1)
                rst = styles.get(attr(node, "style-name"))
                if rst and rst.get("row-height") and rst.get("use-optimal-row-height") == "false":
                    for k in range(nrows):
                        heights[str(r + k)] = length_pt(rst["row-height"])
                c = 0
                for cell in node.childNodes:
                    kind = local(cell)
                    if kind not in ("table-cell", "covered-table-cell"):
                        continue
                    ncols = int(attr(cell, "number-columns-repeated") or 1)
                    vtype = attr(cell, "value-type")
                    sname = attr(cell, "style-name")
                    if kind == "table-cell":
                        spanc = int(attr(cell, "number-columns-spanned") or 1)
                        spanr = int(attr(cell, "number-rows-spanned") or 1)
                        if spanc > 1 or spanr > 1:
                            merges.append([r, c, r + spanr - 1, c + spanc - 1])
                    if vtype is not None or sname is not None:
                        for k in range(ncols):
                            entry = {"r": r, "c": c + k}
                            if vtype == "float":
                                entry.update(t="n", v=float(attr(cell, "value")))
                            elif vtype == "string":
                                paras = [p for p in cell.childNodes if local(p) == "p"]
                                entry.update(t="s", v="\n".join(teletype.extractText(p) for p in paras))
                            elif vtype is None:
                                entry.update(t="blank")
                            else:
                                entry.update(t="other", v=attr(cell, "value"))
                            st = styles.get(sname, {})
                            entry["bold"] = st.get("font-weight") == "bold"
                            entry["italic"] = st.get("font-style") == "italic"
                            entry["size"] = length_pt(st["font-size"]) if st.get("font-size") else 11.0
                            entry["font_color"] = hexcolour(st.get("color"))
                            bg = st.get("background-color")
                            entry["fill"] = hexcolour(bg) if bg and bg != "transparent" else None
                            entry["halign"] = {"start": "left", "center": "center", "end": "right"}.get(
                                st.get("text-align"), "general")
                            entry["valign"] = {"top": "top", "middle": "center", "bottom": "bottom"}.get(
                                st.get("vertical-align"), "bottom")
                            entry["wrap"] = st.get("wrap-option") == "wrap"
                            entry["rotation"] = "stacked" if st.get("direction") == "ttb" else rotations.get(
                                st.get("rotation-angle"), st.get("rotation-angle"))
                            num = number_styles.get(st.get("data-style-name"))
                            if num:
                                entry["numfmt"] = "0" * max(num[1], 1) + ("." + "0" * num[0] if num[0] else "")
                            else:
                                entry["numfmt"] = "General"
                            borders = {}
                            for side in ("left", "right", "top", "bottom"):
                                b = border(st.get("border-" + side) or st.get("border"))
                                if b:
                                    borders[side] = b
                            entry["borders"] = borders
                            cells.append(entry)
                    c += ncols
                r += nrows
        sheets.append({"name": attr(table, "name"), "cells": cells, "merges": sorted(merges),
                       "col_widths": widths, "row_heights": heights})
    return {"sheets": sheets}


# --------------------------------------------------------------------------- csv

def dump_csv(path, delimiter):
    import csv
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, delimiter=delimiter))
    return {"rows": rows}


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        sys.exit(2)
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "xlsx":
        result = dump_xlsx(path)
    elif kind == "xls":
        result = dump_xls(path)
    elif kind == "ods":
        result = dump_ods(path)
    elif kind == "csv":
        result = dump_csv(path, sys.argv[3] if len(sys.argv) > 3 else ",")
    else:
        sys.stderr.write("unknown kind %s\n" % kind)
        sys.exit(2)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
