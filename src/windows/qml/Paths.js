.pragma library

// SVG path of a rounded rectangle (clockwise), radius clamped to the sides.
function roundedRect(x, y, w, h, r) {
    r = Math.max(0, Math.min(r, w / 2, h / 2));
    return "M " + (x + r) + " " + y
        + " L " + (x + w - r) + " " + y
        + " A " + r + " " + r + " 0 0 1 " + (x + w) + " " + (y + r)
        + " L " + (x + w) + " " + (y + h - r)
        + " A " + r + " " + r + " 0 0 1 " + (x + w - r) + " " + (y + h)
        + " L " + (x + r) + " " + (y + h)
        + " A " + r + " " + r + " 0 0 1 " + x + " " + (y + h - r)
        + " L " + x + " " + (y + r)
        + " A " + r + " " + r + " 0 0 1 " + (x + r) + " " + y + " Z ";
}

// Four open corner strokes around (x, y, w, h), each arm `l` long.
function cornerBrackets(x, y, w, h, l) {
    var maxX = x + w, maxY = y + h;
    return "M " + x + " " + (y + l) + " L " + x + " " + y + " L " + (x + l) + " " + y
        + " M " + maxX + " " + (y + l) + " L " + maxX + " " + y + " L " + (maxX - l) + " " + y
        + " M " + maxX + " " + (maxY - l) + " L " + maxX + " " + maxY + " L " + (maxX - l) + " " + maxY
        + " M " + x + " " + (maxY - l) + " L " + x + " " + maxY + " L " + (x + l) + " " + maxY;
}
