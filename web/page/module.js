// Loading the calculation module: decoded after the dialog's first frame, so that it never
// delays it, and once the page has been read to its end, where the module's block lies.
'use strict';

(() => {
    // The module is decoded after the dialog's first frame, so that it never delays it, and
    // once the page has been read to its end, where the module's block lies.
    // The module once loaded (null until then, and without WebAssembly); whether loading it
    // failed.
    const state = {calculator: null, failed: false};
    const calculatorReady = new Promise((resolve) => {
        requestAnimationFrame(() => setTimeout(resolve));
    }).then(() => new Promise((resolve) => {
        if (document.readyState === 'loading') {
            document.addEventListener('DOMContentLoaded', resolve, { once: true });
        } else {
            resolve();
        }
    })).then(() => {
        if (typeof WebAssembly !== 'object') {
            throw new Error('no WebAssembly');
        }
        const base64 = KorvelPage.byId('korvel-wasm').textContent.trim();
        const gzipped = Uint8Array.fromBase64
            ? Uint8Array.fromBase64(base64)
            : Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const unpacked = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream('gzip'));
        return new Response(unpacked).arrayBuffer();
    }).then((bytes) => KorvelCalculator.load(bytes)).then((loaded) => {
        state.calculator = loaded;
        return loaded;
    }).catch(() => {
        state.failed = true;
        KorvelPage.preparePanel();
        KorvelPage.renderUnavailable();
        return null;
    });
    // The plant list below the dialog waits for the same module (null without it).
    KorvelCalculator.ready = calculatorReady;

    Object.assign(KorvelPage, {module: state, calculatorReady});
})();
