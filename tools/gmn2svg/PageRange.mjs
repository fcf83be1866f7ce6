// The pages chosen with --pages: "N" or "N-M", counted from 1.

// { first, last } for the text, or null when it is not a range of pages.
export function parsePageRange(text) {
    const match = /^([1-9]\d*)(?:-([1-9]\d*))?$/.exec(text);
    if (!match) return null;
    const first = Number(match[1]);
    const last = match[2] === undefined ? first : Number(match[2]);
    return last >= first ? { first, last } : null;
}

export function pageRangeText(range) {
    return range.first === range.last ? `${range.first}` : `${range.first}-${range.last}`;
}
