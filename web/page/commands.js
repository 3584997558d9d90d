// The two commands: 计算功率 clears the panel and draws the one outcome of the six texts,
// which the calculation module (the same calc/ code as the windows') works out, with the
// working and the calculation sheet under the dialog; 退 出 ends the page's dialog. Nothing else runs code of its own.
'use strict';

(() => {
    const {byId, fields, panelLines, preparePanel, renderOutcome, renderUnavailable} = KorvelPage;

    // The texts of the six fields, by name.
    const fieldTexts = () => Object.fromEntries(fields.map((box) => [box.dataset.field, box.value]));

    // The working of the outcome just drawn, under the dialog: korvel-calc's --explain block
    // for the same six texts, dated, to be read on screen or printed with the dialog.
    const working = byId('working');
    const two = (n) => String(n).padStart(2, '0');
    function renderWorking(loaded, when) {
        const date = `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())} ` +
            `${two(when.getHours())}:${two(when.getMinutes())}`;
        const stamp = document.createElement('time');
        stamp.dateTime = when.toISOString();
        stamp.textContent = date;
        byId('working-date').replaceChildren('日期 / date: ', stamp);
        byId('working-text').textContent = loaded.working();
        working.hidden = false;
    }

    function answer(loaded, texts) {
        if (loaded === null) {
            renderUnavailable();
            return;
        }
        renderOutcome(loaded.calculate(texts));
        renderWorking(loaded, new Date());
        KorvelPage.renderSheet(loaded);
    }

    let pending = 0;  // presses waiting for the module, answered in order once it is there
    byId(KorvelForm.roles.calculate).addEventListener('click', () => {
        preparePanel();
        const texts = fieldTexts();
        const {module} = KorvelPage;
        if ((module.calculator || module.failed) && pending === 0) {
            answer(module.calculator, texts);
            return;
        }
        ++pending;
        panelLines.setAttribute('aria-busy', 'true');
        KorvelPage.calculatorReady.then((loaded) => {
            --pending;
            answer(loaded, texts);
            if (pending === 0) {
                panelLines.removeAttribute('aria-busy');
            }
        });
    });

    // 退 出: a tab that a script opened (or that has nothing to go back to) is closed; a
    // browser keeps any other tab open, so there the dialog gives way to a one-line notice.
    // On a phone, where a thumb slips, the notice offers 返回: the page as it was, its fields
    // and its working kept.
    const exit = byId(KorvelForm.roles.exit);
    exit.classList.add('exit');
    const phone = matchMedia('screen and (max-width: 478.98px), screen and (pointer: coarse)');
    exit.addEventListener('click', () => {
        if (window.opener || history.length <= 1) {
            window.close();
        }
        setTimeout(() => {
            const title = document.title;
            const kept = Array.from(document.body.childNodes);
            document.title = 'Korvel';
            const notice = document.createElement('p');
            notice.id = 'ended';
            notice.setAttribute('role', 'status');
            notice.textContent = 'Korvel 已退出，可以关闭此页。';
            if (!phone.matches) {
                document.body.replaceChildren(notice);
                return;
            }
            const back = document.createElement('button');
            back.type = 'button';
            back.id = 'return';
            back.textContent = '返回';
            back.addEventListener('click', () => {
                document.title = title;
                document.body.replaceChildren(...kept);
                byId(KorvelForm.roles.calculate).focus();
            });
            document.body.replaceChildren(notice, back);
            back.focus();
        });
    });
})();
