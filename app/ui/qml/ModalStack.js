.pragma library

// The layers that keep the keyboard (see ModalFocus), the one opened last at the end: only it
// takes the focus back when the focus strays.
var open = [];

function remove(layer) {
    const i = open.indexOf(layer);
    if (i >= 0)
        open.splice(i, 1);
}

function push(layer) {
    remove(layer);
    open.push(layer);
}

function isTop(layer) {
    return open.length > 0 && open[open.length - 1] === layer;
}
